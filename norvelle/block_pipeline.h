// Moves the audio of a mux in fixed blocks through three stages that run side by side: a reader
// thread fills blocks from both inputs, the caller's thread rewrites them, and a writer thread
// appends them to the output. A few blocks are allocated once and go round the stages in turn,
// so memory stays the same whatever the files' lengths.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bw64/reader.h"
#include "bw64/writer.h"
#include "page_buffer.h"

namespace norvelle {

struct Input {
    explicit Input(const std::string& path) : path(path), reader(path) {}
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
    // Allocates the blocks (std::bad_alloc when memory is short); starts no thread yet.
    BlockPipeline(Input& wav, Input& master, bw64::Writer& writer, uint64_t block_frames);
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;
    // Stops and joins whatever threads run; a failed run leaves through here.
    ~BlockPipeline();

    // Starts the reader and the writer threads; throws std::system_error when one cannot start.
    void start();

    uint64_t block_count() const { return block_count_; }
    // The next block read, in file order, or nullptr after the last. Rethrows a stage's failure.
    Block* next();
    // Hands a block taken by next() to the writer.
    void submit(Block* block);
    // How many blocks the writer has completed; never blocks.
    uint64_t blocks_written();
    // Waits until every block is written and the threads have ended; rethrows a stage's failure.
    void finish();

private:
    void read_loop();
    void write_loop();
    void read_block(Block& block);
    void fail(std::exception_ptr error);
    void stop_and_join();

    Input& wav_;
    Input& master_;
    bw64::Writer& writer_;
    const uint64_t block_frames_;
    const uint64_t block_count_;
    std::vector<Block> slots_;

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t read_ = 0;       // blocks filled by the reader
    uint64_t taken_ = 0;      // blocks handed to the caller
    uint64_t submitted_ = 0;  // blocks handed back for writing
    uint64_t written_ = 0;    // blocks the writer completed
    bool stopping_ = false;
    std::exception_ptr error_;

    std::thread reader_thread_;
    std::thread writer_thread_;
};

}  // namespace norvelle
