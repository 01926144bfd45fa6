// Reads a run of bytes from a stream in fixed blocks with one block read ahead on a second thread,
// so that copying the next block out of the page cache overlaps the work on the current one.
// Memory is two blocks, whatever the run's length.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace legacy_conversion {

class ByteStream;

class BlockReader {
public:
    // Reads `total` bytes from the stream's position in blocks of `block_bytes`. The stream must not
    // be used by anyone else until the reader is destroyed.
    BlockReader(ByteStream& in, uint64_t total, std::size_t block_bytes);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // The next block (block_bytes, or what is left for the last one) and its size; nullptr when a
    // read came up short or failed, when memory ran out, or after the last block. The caller may
    // change the block in place; it stays the caller's until the next call.
    uint8_t* next(std::size_t& bytes);

private:
    void read_ahead(uint64_t total);

    ByteStream& in_;
    uint64_t total_;
    std::size_t block_;
    std::vector<uint8_t> buffers_[2];
    std::size_t filled_[2] = {0, 0};
    bool ready_[2] = {false, false};
    bool failed_ = false;
    bool stopping_ = false;
    int next_ = 0;   // the buffer Next hands out next
    int held_ = -1;  // the buffer the caller works on
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace legacy_conversion
