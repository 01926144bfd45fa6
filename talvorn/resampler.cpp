#include "resampler.h"

#include <vector>

namespace dsp {

namespace {

// The loop's buffers hold one second of input and of output. A rate (from a damaged header or a
// caller's setting) that would need more than this many samples per buffer is refused instead of
// exhausting memory; 768 kHz with 64 channels needs 49 million.
constexpr double max_block_samples = 1 << 26;

}  // namespace

resampler::resampler(double in_rate, double out_rate, unsigned channels, output_layout layout, std::string& error)
{
    if (in_rate * channels > max_block_samples || out_rate * channels > max_block_samples) {
        error = "sample rate too high for one-second blocks";
        return;
    }
    const soxr_io_spec_t io =
        soxr_io_spec(SOXR_FLOAT32_I, layout == output_layout::planar ? SOXR_FLOAT32_S : SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t failure = nullptr;
    soxr_ = soxr_create(in_rate, out_rate, channels, &failure, &io, &quality, &runtime);
    if (failure != nullptr || soxr_ == nullptr) {
        error = failure != nullptr ? failure : "could not create the resampler";
        if (soxr_ != nullptr) {
            soxr_delete(soxr_);
            soxr_ = nullptr;
        }
    }
}

resampler::~resampler()
{
    if (soxr_ != nullptr)
        soxr_delete(soxr_);
}

const char* resampler::process(const float* in, std::size_t in_frames, soxr_out_t out, std::size_t out_capacity,
                               std::size_t& out_done)
{
    out_done = 0;
    // Without an idone pointer libsoxr takes the whole input block and keeps what does not fit the output.
    return soxr_process(soxr_, in, in == nullptr ? 0 : in_frames, nullptr, out, out_capacity, &out_done);
}

resample_outcome resample_all(resampler& soxr, unsigned channels, std::size_t in_block_frames,
                              std::size_t out_block_frames, resampler::output_layout layout,
                              const float_frame_reader& read, const float_frame_writer& write)
{
    resample_outcome outcome;
    std::vector<float> in(in_block_frames * channels);
    std::vector<float> out(out_block_frames * channels);
    std::vector<void*> planes(channels);
    for (unsigned c = 0; c < channels; ++c)
        planes[c] = out.data() + c * out_block_frames;
    const soxr_out_t out_spec = layout == resampler::output_layout::planar ? static_cast<soxr_out_t>(planes.data())
                                                                            : static_cast<soxr_out_t>(out.data());

    bool input_ended = false;
    while (true) {
        std::size_t frames_in = 0;
        if (!input_ended) {
            frames_in = read(in.data(), in_block_frames);
            if (frames_in < in_block_frames)
                input_ended = true;
        }
        // Once the input has ended every call is a flush; a flush that gives nothing ends the loop.
        const bool flushing = input_ended && frames_in == 0;
        std::size_t produced = 0;
        const char* error = soxr.process(flushing ? nullptr : in.data(), frames_in, out_spec, out_block_frames,
                                         produced);
        if (produced > 0 && !write(out.data(), produced)) {
            outcome.result = resample_outcome::status::write_failed;
            return outcome;
        }
        if (error != nullptr) {
            outcome.result = resample_outcome::status::resampler_failed;
            outcome.resampler_error = error;
            return outcome;
        }
        if (flushing && produced == 0)
            return outcome;
    }
}

}  // namespace dsp
