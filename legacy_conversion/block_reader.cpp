/*
 * Double-buffered reading: a background thread fills two buffers in turn with the next bytes of
 * the stream while the caller works on the block that next() last returned. The mutex and
 * condition variable guard the shared ready_, held_, filled_ and failed_ state. A pointer from
 * next() stays valid only until the following next() call, which hands that buffer back for
 * refilling.
 */
#include "block_reader.h"

#include <algorithm>
#include <new>

#include "byte_stream.h"

namespace legacy_conversion {

BlockReader::BlockReader(ByteStream& in, uint64_t total, std::size_t block_bytes)
    : in_(in), total_(total), block_(std::max<std::size_t>(1, block_bytes)) {
    try {
        const auto size = static_cast<std::size_t>(std::min<uint64_t>(total_, block_));
        buffers_[0].resize(size);
        buffers_[1].resize(size);
        thread_ = std::thread(&BlockReader::read_ahead, this, total_);
    } catch (const std::exception&) {
        failed_ = true;  // no memory or no thread: Next reports the failure
    }
}

BlockReader::~BlockReader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BlockReader::read_ahead(uint64_t total) {
    uint64_t left = total;
    for (int i = 0; left > 0; i ^= 1) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A buffer is refilled only after next() has taken it and the caller has released it.
            changed_.wait(lock, [&] { return stopping_ || (!ready_[i] && held_ != i); });
            if (stopping_) return;
        }
        const auto bytes = static_cast<std::size_t>(std::min<uint64_t>(left, block_));
        const bool ok = in_.read_exact(buffers_[i].data(), bytes);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!ok) failed_ = true;
            filled_[i] = bytes;
            ready_[i] = ok;
        }
        changed_.notify_all();
        if (!ok) return;
        left -= bytes;
    }
}

uint8_t* BlockReader::next(std::size_t& bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = -1;  // the caller is done with the block it had
    changed_.notify_all();
    if (total_ == 0) return nullptr;
    // Blocks read before a failure are still handed out in order; only the missing block returns
    // nullptr.
    changed_.wait(lock, [&] { return failed_ || ready_[next_]; });
    if (!ready_[next_]) return nullptr;
    const int i = next_;
    ready_[i] = false;
    held_ = i;
    next_ ^= 1;
    bytes = filled_[i];
    total_ -= bytes;
    return buffers_[i].data();
}

}  // namespace legacy_conversion
