// The resampling loop as a pipeline of a few long-lived threads: a reader reads block k+1 while
// channel workers resample block k (each worker always the same channels) and the caller's thread
// writes block k-1. Each stage sees the blocks in order, so libsoxr gets exactly the calls, and the
// writer exactly the samples, of a plain read-resample-write loop.
//
// The threads hand blocks over under one mutex and sleep on condition variables while they wait:
// a one-second block is a few hundred microseconds of work per stage, so a waiting thread that
// spun (as a task scheduler's idle workers do) would cost more CPU time than the work itself.
// Where threads or the memory for several blocks cannot be had, the same loop runs on the caller's
// thread with one block. No exception leaves a worker thread: the first one ends the loop and is
// thrown again on the caller's thread.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "address_space.h"
#include "resampler.h"
#include "sample_shuffle/sample_shuffle.h"

namespace talvorn {

namespace {

std::atomic<ThreadStartFault> thread_start_fault{nullptr};

// Blocks in flight at once: enough for reader, workers and writer to each hold one, capped so
// their buffers stay well inside the job's memory budget whatever the rates and channel count.
constexpr std::size_t kMaxBlocksInFlight = 4;
constexpr std::size_t kBlocksMemoryBudget = std::size_t{32} << 20;

// Buffers are left uninitialised: every sample is written before it is read, and zeroing them
// would touch (and fault in) every page up front.
using Samples = std::unique_ptr<float[]>;

Samples make_samples(std::size_t count) { return std::make_unique_for_overwrite<float[]>(count); }

struct Block {
    Samples in;                       // planes of frames_in samples, a channel after another
    Samples out;                      // planes of out_block_frames samples
    std::vector<std::size_t> done;    // frames each channel gave
    std::vector<const char*> errors;  // libsoxr's text for each channel, or null
    std::size_t frames_in = 0;
    bool flushing = false;
};

// Channel c of `frames` interleaved frames goes to planes + c * frames; `runs` has room for a
// pointer per channel.
void split_channels(const float* in, std::size_t frames, float* planes, std::span<uint8_t*> runs) {
    for (std::size_t c = 0; c < runs.size(); ++c) runs[c] = reinterpret_cast<uint8_t*>(planes + c * frames);
    sample_shuffle::deinterleave(reinterpret_cast<const uint8_t*>(in), frames, sizeof(float), runs);
}

// The first `frames` samples of each plane (plane_frames apart), interleaved into `out`; `sources`
// has room for a plane per channel.
void weave_channels(const float* planes, std::size_t plane_frames, std::size_t frames, float* out,
                    std::span<sample_shuffle::Frames> sources) {
    for (std::size_t c = 0; c < sources.size(); ++c)
        sources[c] = {reinterpret_cast<const uint8_t*>(planes + c * plane_frames), 1};
    sample_shuffle::interleave(sources, frames, sizeof(float), reinterpret_cast<uint8_t*>(out));
}

// The address space the resamplers take on their first calls, which must be free before they are
// called under an address-space limit: about two samples per frame of a block of input and one of
// output, per channel, and their filters; twice that, and room for libsndfile's and the C
// library's own needs.
std::size_t resampler_bytes(unsigned channels, std::size_t in_block_frames, std::size_t out_block_frames) {
    const std::size_t per_channel = 2 * sizeof(float) * (in_block_frames + out_block_frames) + (std::size_t{128} << 10);
    return 2 * std::size_t{channels} * per_channel + (std::size_t{2} << 20);
}

// The address space a thread's stack takes (the C library keeps the stacks of ended threads for
// later ones, so it is not given back when the loop ends).
std::size_t thread_stack_bytes() {
    std::size_t size = std::size_t{8} << 20;
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        ::pthread_attr_getstacksize(&attributes, &size);
        ::pthread_attr_destroy(&attributes);
    }
    return size + (std::size_t{64} << 10);
}

// CPUs this process may run on (a `taskset` or container limit counts), at least one.
unsigned usable_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// What every arrangement of threads shares: the three stages of one block, and the outcome.
class LoopStages {
public:
    LoopStages(Resampler& soxr, unsigned channels, std::size_t in_block_frames, std::size_t out_block_frames,
               Resampler::OutputLayout layout, const FloatFrameReader& read, const FloatFrameWriter& write)
        : soxr_(soxr),
          channels_(channels),
          in_block_(in_block_frames),
          out_block_(out_block_frames),
          split_in_(channels > 1),
          weave_out_(channels > 1 && layout == Resampler::OutputLayout::interleaved),
          read_(read),
          write_(write) {}

    std::size_t block_bytes() const { return (in_block_ + out_block_) * channels_ * sizeof(float); }

    // The reader's and the writer's own buffers. Throws std::bad_alloc when the memory cannot be had.
    void allocate_stage_buffers() {
        if (split_in_) {
            interleaved_in_ = make_samples(in_block_ * channels_);
            split_runs_.resize(channels_);
        }
        if (weave_out_) {
            woven_out_ = make_samples(out_block_ * channels_);
            weave_sources_.resize(channels_);
        }
    }

    // Throws std::bad_alloc when the memory cannot be had.
    void allocate(Block& b) const {
        b.in = make_samples(in_block_ * channels_);
        b.out = make_samples(out_block_ * channels_);
        b.done.resize(channels_);
        b.errors.resize(channels_);
    }

    // Reader: the next block of input, or a flush once the input has ended. Several channels are
    // read interleaved into the reader's own buffer and split into the block's planes.
    void read_into(Block& b) {
        b.frames_in = 0;
        if (!input_ended_) {
            float* target = split_in_ ? interleaved_in_.get() : b.in.get();
            b.frames_in = read_(target, in_block_);
            if (b.frames_in < in_block_) input_ended_ = true;
            if (split_in_) split_channels(target, b.frames_in, b.in.get(), split_runs_);
        }
        // Once the input has ended every block is a flush; a flush that gives nothing ends the loop.
        b.flushing = input_ended_ && b.frames_in == 0;
    }

    // Worker: resamples channels first, first + step, ... of the block.
    void resample(Block& b, unsigned first, unsigned step) {
        for (unsigned c = first; c < channels_; c += step) {
            const float* plane = b.flushing ? nullptr : b.in.get() + c * b.frames_in;
            b.errors[c] = soxr_.process(c, plane, b.frames_in, b.out.get() + c * out_block_, out_block_, b.done[c]);
        }
    }

    // Writer: writes what every channel gave. Returns false when the loop is over.
    bool write_from(Block& b) {
        // Channels fed alike give alike; should they not, only what every channel gave is written.
        const auto [fewest, most] = std::minmax_element(b.done.begin(), b.done.end());
        const std::size_t produced = *fewest;
        const char* error = nullptr;
        for (unsigned c = 0; c < channels_ && error == nullptr; ++c) error = b.errors[c];
        if (error == nullptr && *fewest != *most) error = "channels out of step";
        // The samples a failing call still produced are written before its error is reported.
        if (weave_out_) weave_channels(b.out.get(), out_block_, produced, woven_out_.get(), weave_sources_);
        const float* out = weave_out_ ? woven_out_.get() : b.out.get();
        if (produced > 0 && !write_(out, produced)) {
            outcome.result = ResampleOutcome::Status::write_failed;
            return false;
        }
        if (error != nullptr) {
            outcome.result = ResampleOutcome::Status::resampler_failed;
            outcome.resampler_error = error;
            return false;
        }
        return !(b.flushing && produced == 0);
    }

    ResampleOutcome outcome;

private:
    Resampler& soxr_;
    unsigned channels_;
    std::size_t in_block_, out_block_;
    bool split_in_, weave_out_;
    bool input_ended_ = false;                           // reader only
    Samples interleaved_in_;                             // reader only
    Samples woven_out_;                                  // writer only
    std::vector<uint8_t*> split_runs_;                   // reader only: where each channel's plane starts
    std::vector<sample_shuffle::Frames> weave_sources_;  // writer only: the planes woven
    const FloatFrameReader& read_;
    const FloatFrameWriter& write_;
};

void run_on_callers_thread(LoopStages& stages, Block& b) {
    do {
        stages.read_into(b);
        stages.resample(b, 0, 1);
    } while (stages.write_from(b));
}

// The hand-over between reader, workers and writer. Block k lives in slot k % slots.
class ThreadedLoop {
public:
    ThreadedLoop(LoopStages& stages, std::vector<Block>& blocks, unsigned workers)
        : stages_(stages), blocks_(blocks), workers_(workers) {}

    // Stops every thread and waits for it however the writer leaves, an exception included.
    ~ThreadedLoop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        slot_free_.notify_all();
        block_read_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    ThreadedLoop(const ThreadedLoop&) = delete;
    ThreadedLoop& operator=(const ThreadedLoop&) = delete;

    // Starts the workers, then the reader. False when a thread could not be started: those that
    // did are stopped again before anything was read, so the caller may run the loop itself.
    bool start() {
        const auto start_thread = [this](unsigned number, auto body) {
            if (const ThreadStartFault fault = thread_start_fault.load(); fault != nullptr && fault(number))
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            threads_.emplace_back(std::move(body));
        };
        try {
            threads_.reserve(workers_ + 1);
            for (unsigned w = 0; w < workers_; ++w) start_thread(w, [this, w] { work(w); });
            start_thread(workers_, [this] { read(); });
        } catch (const std::exception&) {  // std::system_error, or std::bad_alloc for the thread's state
            return false;
        }
        return true;
    }

    // The writer, on the caller's thread. Throws what a reader or a worker threw; the destructor
    // then stops the others before the caller's buffers go.
    void write() {
        const std::size_t slots = blocks_.size();
        for (std::size_t k = 0;; ++k) {
            {
                std::unique_lock lock(mutex_);
                block_resampled_.wait(lock, [&] { return failure_ || (k < read_count_ && pending_[k % slots] == 0); });
                if (failure_) std::rethrow_exception(failure_);
            }
            if (!stages_.write_from(blocks_[k % slots])) return;
            {
                std::lock_guard lock(mutex_);
                written_count_ = k + 1;
            }
            slot_free_.notify_one();
        }
    }

private:
    void read() {
        const std::size_t slots = blocks_.size();
        try {
            for (std::size_t k = 0;; ++k) {
                {
                    std::unique_lock lock(mutex_);
                    slot_free_.wait(lock, [&] { return stopping_ || k < written_count_ + slots; });
                    if (stopping_) return;
                }
                stages_.read_into(blocks_[k % slots]);
                {
                    std::lock_guard lock(mutex_);
                    pending_[k % slots] = workers_;
                    read_count_ = k + 1;
                }
                block_read_.notify_all();
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void work(unsigned worker) {
        const std::size_t slots = blocks_.size();
        try {
            for (std::size_t k = 0;; ++k) {
                {
                    std::unique_lock lock(mutex_);
                    block_read_.wait(lock, [&] { return stopping_ || k < read_count_; });
                    if (stopping_) return;
                }
                stages_.resample(blocks_[k % slots], worker, workers_);
                bool last = false;
                {
                    std::lock_guard lock(mutex_);
                    last = --pending_[k % slots] == 0;
                }
                if (last) block_resampled_.notify_one();
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void fail(std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = failure;
        }
        block_resampled_.notify_one();
    }

    LoopStages& stages_;
    std::vector<Block>& blocks_;
    const unsigned workers_;
    std::vector<std::thread> threads_;

    std::mutex mutex_;
    std::condition_variable slot_free_;                   // the reader waits for the writer
    std::condition_variable block_read_;                  // the workers wait for the reader
    std::condition_variable block_resampled_;             // the writer waits for the workers
    std::size_t read_count_ = 0;                          // blocks read so far
    std::size_t written_count_ = 0;                       // blocks written so far
    std::array<unsigned, kMaxBlocksInFlight> pending_{};  // per slot: workers still resampling its block
    bool stopping_ = false;
    std::exception_ptr failure_;
};

}  // namespace

void set_thread_start_fault(ThreadStartFault fault) { thread_start_fault.store(fault); }

ResampleOutcome resample_all(Resampler& soxr, unsigned channels, std::size_t in_block_frames,
                             std::size_t out_block_frames, Resampler::OutputLayout layout, const FloatFrameReader& read,
                             const FloatFrameWriter& write) {
    assert(soxr.channels() == channels && soxr.layout() == layout);
    if (!soxr || soxr.channels() != channels) {
        ResampleOutcome outcome;
        outcome.result = ResampleOutcome::Status::resampler_failed;
        outcome.resampler_error = "no resampler for these channels";
        return outcome;
    }
    LoopStages stages(soxr, channels, in_block_frames, out_block_frames, layout, read, write);
    const auto out_of_memory = [&] {
        stages.outcome.result = ResampleOutcome::Status::resampler_failed;
        stages.outcome.resampler_error = std::strerror(ENOMEM);
        return stages.outcome;
    };
    const std::size_t wanted = std::clamp<std::size_t>(
        kBlocksMemoryBudget / std::max<std::size_t>(stages.block_bytes(), 1), 1, kMaxBlocksInFlight);
    // One block is needed whatever happens; the others only let the stages overlap.
    std::vector<Block> blocks;
    try {
        stages.allocate_stage_buffers();
        blocks.reserve(wanted);
        blocks.emplace_back();
        stages.allocate(blocks.back());
        while (blocks.size() < wanted) {
            blocks.emplace_back();
            stages.allocate(blocks.back());
        }
    } catch (const std::bad_alloc&) {
        if (blocks.size() <= 1) return out_of_memory();
        blocks.pop_back();  // the one that could not be had
    }

    // One worker per channel, as many as there are CPUs to run them; the reader and the writer
    // mostly wait for the kernel.
    const unsigned workers = std::min(channels, usable_cpus());
    const std::size_t resamplers = resampler_bytes(channels, in_block_frames, out_block_frames);
    if (blocks.size() >= 2 && address_space_free(resamplers + (workers + 1) * thread_stack_bytes())) {
        ThreadedLoop loop(stages, blocks, workers);
        if (loop.start()) {
            loop.write();
            return stages.outcome;
        }
    }
    if (!address_space_free(resamplers)) return out_of_memory();
    run_on_callers_thread(stages, blocks.front());
    return stages.outcome;
}

}  // namespace talvorn
