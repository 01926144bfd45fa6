// One libsoxr stream resampler for 32-bit float audio, and the loop that drives it to the end of its input.
#pragma once

#include <soxr.h>

#include <cstddef>
#include <functional>
#include <string>

namespace dsp {

class resampler {
public:
    enum class output_layout { interleaved, planar };

    // High-quality recipe, one thread, interleaved float in. On failure the object is empty and `error`
    // holds libsoxr's text.
    resampler(double in_rate, double out_rate, unsigned channels, output_layout layout, std::string& error);
    ~resampler();
    resampler(const resampler&) = delete;
    resampler& operator=(const resampler&) = delete;

    explicit operator bool() const { return soxr_ != nullptr; }

    // `in` null means the input has ended: libsoxr then returns what it still holds.
    // Returns libsoxr's error text, or null.
    const char* process(const float* in, std::size_t in_frames, soxr_out_t out, std::size_t out_capacity,
                        std::size_t& out_done);

private:
    soxr_t soxr_ = nullptr;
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
// libsoxr gives nothing more, so the tail of the audio is never lost.
resample_outcome resample_all(resampler& soxr, unsigned channels, std::size_t in_block_frames,
                              std::size_t out_block_frames, resampler::output_layout layout,
                              const float_frame_reader& read, const float_frame_writer& write);

}  // namespace dsp
