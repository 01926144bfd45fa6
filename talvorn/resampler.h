// libsoxr stream resampling of 32-bit float audio, one resampler per channel, and the loop that drives
// it to the end of its input with the channels resampled side by side.
#pragma once

#include <soxr.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace talvorn {

class Resampler {
public:
    enum class OutputLayout { interleaved, planar };

    // High-quality recipe, one libsoxr resampler per channel (libsoxr keeps channels independent, so
    // the samples are those one multi-channel resampler would give). On failure the object is empty
    // and `error` holds libsoxr's text.
    Resampler(double in_rate, double out_rate, unsigned channels, OutputLayout layout, std::string& error);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    explicit operator bool() const { return !channels_.empty(); }
    unsigned channels() const { return static_cast<unsigned>(channels_.size()); }
    OutputLayout layout() const { return layout_; }

    // Resamples one channel: `in` holds in_frames of that channel's samples side by side, `out` has room
    // for out_capacity. `in` null means the input has ended: libsoxr then returns what it still holds.
    // Different channels may run on different threads at once. Returns libsoxr's error text, or null.
    const char* process(unsigned channel, const float* in, std::size_t in_frames, float* out, std::size_t out_capacity,
                        std::size_t& out_done);

private:
    std::vector<soxr_t> channels_;
    OutputLayout layout_;
};

// Reads up to `frames` interleaved frames into `buffer`; returns the frames read (fewer means the end).
using FloatFrameReader = std::function<std::size_t(float* buffer, std::size_t frames)>;
// Takes `frames` frames of the output buffer (interleaved, or planes of out_block_frames samples each);
// returns false when they could not all be written.
using FloatFrameWriter = std::function<bool(const float* buffer, std::size_t frames)>;

struct ResampleOutcome {
    enum class Status { done, resampler_failed, write_failed } result = Status::done;
    std::string resampler_error;
};

// Feeds the whole input through the resampler in blocks of in_block_frames, then keeps flushing until
// libsoxr gives nothing more, so the tail of the audio is never lost. Reading, resampling and writing
// overlap, and the channels of a block are resampled in parallel; `read` and `write` are each called
// in block order and never concurrently with themselves, though possibly from other threads. Where
// threads cannot be started, everything runs on the caller's thread. Memory that cannot be had ends
// the loop as a resampler failure with the system's text; an exception from `read` or `write`
// reaches the caller.
ResampleOutcome resample_all(Resampler& soxr, unsigned channels, std::size_t in_block_frames,
                             std::size_t out_block_frames, Resampler::OutputLayout layout, const FloatFrameReader& read,
                             const FloatFrameWriter& write);

// Test seam: asked before each thread of resample_all starts, its channel workers first (numbered
// from 0) and then its reader (numbered after them); true makes that start fail as a refused thread
// would (std::system_error). Null, the default, starts every thread.
using ThreadStartFault = bool (*)(unsigned thread);
void set_thread_start_fault(ThreadStartFault fault);

}  // namespace talvorn
