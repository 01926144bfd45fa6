// libsoxr stream resampling of 32-bit float audio, one resampler per channel, and the loop that drives
// it to the end of its input with the channels resampled side by side.
#pragma once

#include <soxr.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace talvorn {

class resampler {
public:
    enum class output_layout { interleaved, planar };

    // High-quality recipe, one libsoxr resampler per channel (libsoxr keeps channels independent, so
    // the samples are those one multi-channel resampler would give). On failure the object is empty
    // and `error` holds libsoxr's text.
    resampler(double in_rate, double out_rate, unsigned channels, output_layout layout, std::string& error);
    ~resampler();
    resampler(const resampler&) = delete;
    resampler& operator=(const resampler&) = delete;

    explicit operator bool() const { return !channels_.empty(); }
    unsigned channels() const { return static_cast<unsigned>(channels_.size()); }
    output_layout layout() const { return layout_; }

    // Resamples one channel: `in` holds in_frames of that channel's samples side by side, `out` has room
    // for out_capacity. `in` null means the input has ended: libsoxr then returns what it still holds.
    // Different channels may run on different threads at once. Returns libsoxr's error text, or null.
    const char* process(unsigned channel, const float* in, std::size_t in_frames, float* out, std::size_t out_capacity,
                        std::size_t& out_done);

private:
    std::vector<soxr_t> channels_;
    output_layout layout_;
};

// Reads up to `frames` interleaved frames into `buffer`; returns the frames read (fewer means the end).
using float_frame_reader = std::function<std::size_t(float* buffer, std::size_t frames)>;
// Takes `frames` frames of the output buffer (interleaved, or planes of out_block_frames samples each);
// returns false when they could not all be written.
using float_frame_writer = std::function<bool(const float* buffer, std::size_t frames)>;

struct resample_outcome {
    enum class status { done, resampler_failed, write_failed } result = status::done;
    std::string resampler_error;
};

// Feeds the whole input through the resampler in blocks of in_block_frames, then keeps flushing until
// libsoxr gives nothing more, so the tail of the audio is never lost. Reading, resampling and writing
// overlap, and the channels of a block are resampled in parallel; `read` and `write` are each called
// in block order and never concurrently with themselves, though possibly from other threads. Where
// threads cannot be started, everything runs on the caller's thread. Memory that cannot be had ends
// the loop as a resampler failure with the system's text; an exception from `read` or `write`
// reaches the caller.
resample_outcome resample_all(resampler& soxr, unsigned channels, std::size_t in_block_frames,
                              std::size_t out_block_frames, resampler::output_layout layout,
                              const float_frame_reader& read, const float_frame_writer& write);

}  // namespace talvorn
