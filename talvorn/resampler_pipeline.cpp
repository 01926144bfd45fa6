// The resampling loop as a three-stage pipeline: read block k+1 while the channels of block k are
// resampled side by side and block k-1 is written. Each stage sees the blocks in order, so libsoxr
// gets exactly the calls, and the writer exactly the samples, of a plain read-resample-write loop.
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_pipeline.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <memory>
#include <mutex>
#include <vector>

#include "resampler.h"

namespace dsp {

namespace {

// Blocks in flight at once: enough for the three stages to overlap, capped so their buffers stay
// well inside the job's memory budget whatever the rates and channel count.
constexpr std::size_t max_blocks_in_flight = 4;
constexpr std::size_t blocks_memory_budget = std::size_t{32} << 20;

struct block {
    std::vector<float> in;         // interleaved, as read
    std::vector<float> in_planes;  // the same samples a channel after another (more than one channel)
    std::vector<float> out;        // planes of out_block_frames samples
    std::vector<float> woven;      // interleaved output (more than one channel)
    std::size_t frames_in = 0;
    bool flushing = false;
    bool skipped = false;  // came after the end of the loop: nothing to resample or write
    std::size_t produced = 0;
    const char* error = nullptr;
};

// Buffers go round: the reader takes one, the writer gives it back.
class block_pool {
public:
    block_pool(std::size_t count, std::size_t in_samples, std::size_t out_samples, bool split_in, bool weave_out)
        : in_samples_(in_samples), out_samples_(out_samples), split_in_(split_in), weave_out_(weave_out) {
        for (std::size_t k = 0; k < count; ++k) free_.push_back(make());
    }
    block* take() {
        std::lock_guard lock(mutex_);
        if (free_.empty()) free_.push_back(make());
        block* taken = free_.back();
        free_.pop_back();
        return taken;
    }
    void give_back(block* b) {
        std::lock_guard lock(mutex_);
        free_.push_back(b);
    }

private:
    block* make() {
        auto made = std::make_unique<block>();
        made->in.resize(in_samples_);
        made->out.resize(out_samples_);
        if (split_in_) made->in_planes.resize(in_samples_);
        if (weave_out_) made->woven.resize(out_samples_);
        all_.push_back(std::move(made));
        return all_.back().get();
    }
    std::size_t in_samples_, out_samples_;
    bool split_in_, weave_out_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<block>> all_;
    std::vector<block*> free_;
};

// Channel c of `frames` interleaved frames goes to planes + c * frames.
void split_channels(const float* in, std::size_t frames, unsigned channels, float* planes) {
    for (unsigned c = 0; c < channels; ++c) {
        float* plane = planes + c * frames;
        for (std::size_t k = 0; k < frames; ++k) plane[k] = in[k * channels + c];
    }
}

// The first `frames` samples of each plane (plane_frames apart), interleaved into `out`.
void weave_channels(const float* planes, std::size_t plane_frames, std::size_t frames, unsigned channels, float* out) {
    for (unsigned c = 0; c < channels; ++c) {
        const float* plane = planes + c * plane_frames;
        for (std::size_t k = 0; k < frames; ++k) out[k * channels + c] = plane[k];
    }
}

std::size_t blocks_in_flight(std::size_t block_bytes) {
    return std::clamp<std::size_t>(blocks_memory_budget / std::max<std::size_t>(block_bytes, 1), 1,
                                   max_blocks_in_flight);
}

}  // namespace

resample_outcome resample_all(resampler& soxr, unsigned channels, std::size_t in_block_frames,
                              std::size_t out_block_frames, resampler::output_layout layout,
                              const float_frame_reader& read, const float_frame_writer& write) {
    assert(soxr.channels() == channels && soxr.layout() == layout);
    resample_outcome outcome;
    if (!soxr || soxr.channels() != channels) {
        outcome.result = resample_outcome::status::resampler_failed;
        outcome.resampler_error = "no resampler for these channels";
        return outcome;
    }
    const bool split_in = channels > 1;
    const bool weave_out = channels > 1 && layout == resampler::output_layout::interleaved;
    const std::size_t in_samples = in_block_frames * channels, out_samples = out_block_frames * channels;
    const std::size_t block_samples = in_samples * (split_in ? 2 : 1) + out_samples * (weave_out ? 2 : 1);
    const std::size_t tokens = blocks_in_flight(block_samples * sizeof(float));
    block_pool pool(tokens, in_samples, out_samples, split_in, weave_out);

    std::atomic<bool> finished{false};  // the loop has reached its end: later blocks are skipped
    bool input_ended = false;           // reader stage only
    bool writing_over = false;          // writer stage only

    const auto read_stage = [&](oneapi::tbb::flow_control& control) -> block* {
        if (finished.load(std::memory_order_acquire)) {
            control.stop();
            return nullptr;
        }
        block* b = pool.take();
        b->frames_in = 0;
        if (!input_ended) {
            b->frames_in = read(b->in.data(), in_block_frames);
            if (b->frames_in < in_block_frames) input_ended = true;
            if (split_in) split_channels(b->in.data(), b->frames_in, channels, b->in_planes.data());
        }
        // Once the input has ended every block is a flush; a flush that gives nothing ends the loop.
        b->flushing = input_ended && b->frames_in == 0;
        b->skipped = false;
        b->produced = 0;
        b->error = nullptr;
        return b;
    };

    const auto resample_stage = [&](block* b) -> block* {
        if (finished.load(std::memory_order_acquire)) {
            b->skipped = true;
            return b;
        }
        std::vector<std::size_t> done(channels, 0);
        std::vector<const char*> errors(channels, nullptr);
        const float* in = split_in ? b->in_planes.data() : b->in.data();
        oneapi::tbb::parallel_for(0u, channels, [&](unsigned c) {
            const float* plane = b->flushing ? nullptr : in + c * b->frames_in;
            errors[c] =
                soxr.process(c, plane, b->frames_in, b->out.data() + c * out_block_frames, out_block_frames, done[c]);
        });
        // Channels fed alike give alike; should they not, only what every channel gave is written.
        const auto [fewest, most] = std::minmax_element(done.begin(), done.end());
        b->produced = *fewest;
        for (unsigned c = 0; c < channels && b->error == nullptr; ++c) b->error = errors[c];
        if (b->error == nullptr && *fewest != *most) b->error = "channels out of step";
        if (b->error != nullptr || (b->flushing && b->produced == 0)) finished.store(true, std::memory_order_release);
        return b;
    };

    const auto write_stage = [&](block* b) {
        if (!b->skipped && !writing_over) {
            // The samples a failing call still produced are written before its error is reported.
            if (weave_out) weave_channels(b->out.data(), out_block_frames, b->produced, channels, b->woven.data());
            const float* out = weave_out ? b->woven.data() : b->out.data();
            if (b->produced > 0 && !write(out, b->produced)) {
                outcome.result = resample_outcome::status::write_failed;
                writing_over = true;
                finished.store(true, std::memory_order_release);
            } else if (b->error != nullptr) {
                outcome.result = resample_outcome::status::resampler_failed;
                outcome.resampler_error = b->error;
                writing_over = true;
            }
        }
        pool.give_back(b);
    };

    using oneapi::tbb::filter_mode;
    oneapi::tbb::parallel_pipeline(
        tokens, oneapi::tbb::make_filter<void, block*>(filter_mode::serial_in_order, read_stage) &
                    oneapi::tbb::make_filter<block*, block*>(filter_mode::serial_in_order, resample_stage) &
                    oneapi::tbb::make_filter<block*, void>(filter_mode::serial_in_order, write_stage));
    return outcome;
}

}  // namespace dsp
