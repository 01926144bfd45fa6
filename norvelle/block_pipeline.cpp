/*
 * Runs a ring of producer and consumer slots. read_loop on its own thread fills the slots in turn
 * and runs the rewrite on each, next() hands the blocks out in order, and release() frees a slot
 * for reuse. The counters ready_, taken_ and released_ live under mutex_, and changed_ wakes both
 * sides after every change. Callers run start, then next and release in a loop until next returns
 * nullptr, and the destructor stops the reader.
 */
#include "block_pipeline.h"

#include <algorithm>
#include <system_error>

#include "mux_error.h"

namespace norvelle {
namespace {

// One block being read while one or two are written.
constexpr std::size_t kBlocksInFlight = 3;

// Rounds up, so 10 frames in blocks of 4 give 3 blocks and the last one holds 2 frames.
uint64_t blocks_for(uint64_t frames, uint64_t block_frames) { return (frames + block_frames - 1) / block_frames; }

}  // namespace

BlockPipeline::BlockPipeline(Input& wav, Input& master, uint64_t block_frames, Rewrite rewrite)
    : wav_(wav),
      master_(master),
      block_frames_(std::max<uint64_t>(1, block_frames)),
      block_count_(blocks_for(master.reader.frame_count(), block_frames_)),
      rewrite_(std::move(rewrite)) {
    // Never more room than the files can fill.
    const uint64_t master_room = std::min(block_frames_, master.reader.frame_count());
    const uint64_t wav_room = std::min(block_frames_, wav.reader.frame_count());
    // There are at most three slots, and at least one even when the master has no frames.
    slots_.resize(static_cast<std::size_t>(std::min<uint64_t>(kBlocksInFlight, std::max<uint64_t>(1, block_count_))));
    for (auto& slot : slots_) {
        slot.master = PageBuffer(master_room * master.reader.block_align());
        slot.wav = PageBuffer(wav_room * wav.reader.block_align());
    }
}

BlockPipeline::~BlockPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // A reader blocked in its wait sees stopping_ and returns, while a reader in the middle of a
    // block finishes that block first.
    if (reader_thread_.joinable()) reader_thread_.join();
}

void BlockPipeline::start() {
    // No reader starts for zero blocks, and next() then returns nullptr at once because taken_
    // already equals block_count_.
    if (block_count_ == 0) return;
    try {
        reader_thread_ = std::thread([this] { read_loop(); });
    } catch (const std::system_error& e) {
        throw MuxError(std::string("cannot start a thread: ") + e.what());
    }
}

void BlockPipeline::read_block(Block& block) {
    const uint64_t first = block.index * block_frames_;
    auto read = [](Input& input, uint8_t* into, uint64_t wanted) {
        const uint64_t got = input.reader.read_pcm(into, wanted);
        if (got != wanted)
            throw MuxError("\"" + input.path + "\" ends at frame " + std::to_string(input.reader.frame_position()) +
                           " of the " + std::to_string(input.reader.frame_count()) + " its data chunk declares");
    };
    const uint64_t wav_count = wav_.reader.frame_count();
    block.with_wav = first < wav_count;
    block.wav_frames = block.with_wav ? std::min(block_frames_, wav_count - first) : 0;
    // Every index is below block_count_, so first is below the master's frame count and this
    // subtraction cannot wrap.
    block.master_frames = std::min(block_frames_, master_.reader.frame_count() - first);
    if (block.with_wav) read(wav_, block.wav.get(), block.wav_frames);
    read(master_, block.master.get(), block.master_frames);
}

void BlockPipeline::read_loop() {
    try {
        for (uint64_t index = 0; index < block_count_; ++index) {
            Block* slot = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // A slot is reused only after the block that last held it is released. With 3
                // slots, block 3 waits until released_ reaches 1.
                changed_.wait(lock, [&] { return stopping_ || index - released_ < slots_.size(); });
                if (stopping_) return;
                slot = &slots_[index % slots_.size()];
            }
            slot->index = index;
            read_block(*slot);
            rewrite_(*slot);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // ready_ is published only after the rewrite, so next() never hands out a
                // half-finished block.
                ready_ = index + 1;
            }
            changed_.notify_all();
        }
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = std::current_exception();
        }
        changed_.notify_all();
    }
}

Block* BlockPipeline::next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (taken_ == block_count_) return nullptr;
    changed_.wait(lock, [&] { return error_ || taken_ < ready_; });
    // Blocks finished before a failure are still handed out, and the error is rethrown only when
    // none is left.
    if (taken_ == ready_) std::rethrow_exception(error_);
    return &slots_[taken_++ % slots_.size()];
}

void BlockPipeline::release(Block* block) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // released_ is set from the block's index, so blocks must be released in the order next()
        // gave them.
        released_ = block->index + 1;
    }
    changed_.notify_all();
}

}  // namespace norvelle
