#include "resampler.h"

#include <cerrno>
#include <cstring>

#include "address_space.h"

namespace talvorn {

namespace {

// The loop's buffers hold one second of input and of output. A rate (from a damaged header or a
// caller's setting) that would need more than this many samples per buffer is refused instead of
// exhausting memory; 768 kHz with 64 channels needs 49 million.
constexpr double kMaxBlockSamples = 1 << 26;

// What libsoxr takes to design one channel's filters, with room to spare.
constexpr std::size_t kFilterDesignBytes = std::size_t{512} << 10;

}  // namespace

Resampler::Resampler(double in_rate, double out_rate, unsigned channels, OutputLayout layout, std::string& error)
    : layout_(layout) {
    if (in_rate * channels > kMaxBlockSamples || out_rate * channels > kMaxBlockSamples) {
        error = "sample rate too high for one-second blocks";
        return;
    }
    // Float in and out: libsoxr copies the samples unchanged into and out of its filters, so a mono
    // resampler per channel gives bit for bit what one interleaved resampler over all channels gave.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    if (channels == 0) {
        // Nothing to build per channel: let libsoxr say what it makes of no channels.
        soxr_error_t failure = nullptr;
        soxr_t none = soxr_create(in_rate, out_rate, 0, &failure, &io, &quality, &runtime);
        if (none != nullptr) soxr_delete(none);
        error = failure != nullptr ? failure : "no channels to resample";
        return;
    }
    if (!address_space_free(channels * kFilterDesignBytes + (std::size_t{1} << 20))) {
        error = std::strerror(ENOMEM);
        return;
    }
    channels_.resize(channels);
    for (soxr_t& channel : channels_) {
        soxr_error_t failure = nullptr;
        channel = soxr_create(in_rate, out_rate, 1, &failure, &io, &quality, &runtime);
        if (failure != nullptr || channel == nullptr) {
            error = failure != nullptr ? failure : "could not create the resampler";
            for (soxr_t made : channels_)
                if (made != nullptr) soxr_delete(made);
            channels_.clear();
            return;
        }
    }
}

Resampler::~Resampler() {
    for (soxr_t channel : channels_) soxr_delete(channel);
}

const char* Resampler::process(unsigned channel, const float* in, std::size_t in_frames, float* out,
                               std::size_t out_capacity, std::size_t& out_done) {
    out_done = 0;
    // Without an idone pointer libsoxr takes the whole input block and keeps what does not fit the output.
    return soxr_process(channels_[channel], in, in == nullptr ? 0 : in_frames, nullptr, out, out_capacity, &out_done);
}

}  // namespace talvorn
