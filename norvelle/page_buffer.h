// A block buffer mapped with its pages already present. The first touch of each page of a fresh
// buffer costs a fault, which under virtualisation takes longer than copying the page; mapping
// the whole buffer populated costs one call.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace norvelle {

class PageBuffer {
public:
    PageBuffer() = default;
    // Throws std::bad_alloc when the address space or memory is short.
    explicit PageBuffer(std::size_t bytes) : size_(bytes) {
        if (bytes == 0) return;
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<uint8_t*>(p);
    }
    PageBuffer(PageBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    PageBuffer& operator=(PageBuffer&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer() { release(); }

    uint8_t* get() const { return data_; }

private:
    void release() {
        if (data_) ::munmap(data_, size_);
        data_ = nullptr;
    }
    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace norvelle
