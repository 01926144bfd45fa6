// Moves the audio of a mux in fixed blocks through two stages that run side by side: a reader
// thread fills each block from both inputs and rewrites it, and the caller's thread writes the
// blocks out in order. A few blocks are allocated once and go round in turn, so memory stays the
// same whatever the files' lengths, and each block is read and rewritten on one processor.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bw64/reader.h"
#include "page_buffer.h"

namespace norvelle {

struct Input {
    explicit Input(const std::string& file) : path(file), reader(file) {}
    std::string path;
    bw64::Reader reader;
};

struct Block {
    uint64_t index = 0;
    uint64_t master_frames = 0;
    uint64_t wav_frames = 0;
    bool with_wav = false;  // a block of the main loop: both inputs were short of their end
    PageBuffer master;
    PageBuffer wav;
};

class BlockPipeline {
public:
    // Run on the reader thread for every block once it is read.
    using Rewrite = std::function<void(Block&)>;

    // Allocates the blocks (std::bad_alloc when memory is short); starts no thread yet.
    BlockPipeline(Input& wav, Input& master, uint64_t block_frames, Rewrite rewrite);
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;
    // Stops and joins the reader; a failed run leaves through here.
    ~BlockPipeline();

    // Starts the reader thread; throws MuxError when it cannot start.
    void start();

    // The next block, read and rewritten, in file order, or nullptr after the last. Rethrows the
    // reader's failure.
    Block* next();
    // Gives a block taken by next() back to the reader once it is written.
    void release(Block* block);

private:
    void read_loop();
    void read_block(Block& block);

    Input& wav_;
    Input& master_;
    const uint64_t block_frames_;
    const uint64_t block_count_;
    const Rewrite rewrite_;
    std::vector<Block> slots_;

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t ready_ = 0;     // blocks read and rewritten
    uint64_t taken_ = 0;     // blocks handed to the caller
    uint64_t released_ = 0;  // blocks given back
    bool stopping_ = false;
    std::exception_ptr error_;

    std::thread reader_thread_;
};

}  // namespace norvelle
