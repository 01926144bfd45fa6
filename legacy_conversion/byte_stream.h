// Byte streams for the converters: one interface, a file back end and a memory back end (the memory
// one lets tests and fuzz targets run without touching the disk). Positions and sizes are 64-bit and
// every operation reports failure; the first failure sticks, so a caller may check once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "output_commit/writeback.h"

namespace legacy_conversion {

class ByteStream {
public:
    virtual ~ByteStream() = default;
    ByteStream() = default;
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // Reads up to n bytes at the current position; fewer only at the end of the stream or on error.
    virtual size_t read_some(void* dst, size_t n) = 0;
    // Writes all n bytes at the current position or fails.
    virtual bool write(const void* src, size_t n) = 0;
    // Moves to an absolute position; a position beyond the current length fails.
    virtual bool seek(uint64_t position) = 0;
    virtual uint64_t position() const = 0;
    virtual uint64_t length() const = 0;
    virtual bool flush() = 0;
    // Releases the underlying resource; further operations fail.
    virtual bool close() = 0;

    bool failed() const { return failed_; }

    // Reads exactly n bytes or fails.
    bool read_exact(void* dst, size_t n);
    // Moves forward by n bytes, failing when that would pass the end.
    bool skip(uint64_t n);
    uint64_t remaining() const;
    bool write_zeros(size_t n);

protected:
    bool fail() {
        failed_ = true;
        return false;
    }

private:
    bool failed_ = false;
};

// A file on disk, read or written through a plain descriptor (no hidden buffering to flush).
class FileStream final : public ByteStream {
public:
    // Opens an existing regular file read-only; nullptr when it cannot be opened or is not a
    // regular file (a FIFO or device would block or never end).
    static std::unique_ptr<FileStream> open_for_reading(const std::string& path);
    // Takes ownership of a descriptor opened for writing (and reading back), positioned at 0.
    static std::unique_ptr<FileStream> adopt_for_writing(int fd);
    ~FileStream() override;

    size_t read_some(void* dst, size_t n) override;
    bool write(const void* src, size_t n) override;
    bool seek(uint64_t position) override;
    uint64_t position() const override { return position_; }
    uint64_t length() const override { return length_; }
    bool flush() override;
    bool close() override;

private:
    FileStream(int fd, uint64_t length) : fd_(fd), length_(length) {}
    int fd_ = -1;
    output_commit::Writeback writeback_;  // of a file written: its bytes go to disk while more come
    uint64_t position_ = 0;
    uint64_t length_ = 0;
};

// Bytes in memory. A reader over a caller's span (not copied, must outlive the stream), or a writer
// that owns a growing buffer with an optional cap (writes past the cap fail, so hostile input cannot
// make a fuzz run allocate without bound).
class MemoryStream final : public ByteStream {
public:
    static std::unique_ptr<MemoryStream> reader(std::span<const uint8_t> bytes);
    static std::unique_ptr<MemoryStream> writer(uint64_t cap = UINT64_MAX);

    size_t read_some(void* dst, size_t n) override;
    bool write(const void* src, size_t n) override;
    bool seek(uint64_t position) override;
    uint64_t position() const override { return position_; }
    uint64_t length() const override { return view_.size(); }
    bool flush() override { return !failed() && !closed_; }
    bool close() override;

    const std::vector<uint8_t>& bytes() const { return owned_; }
    // Makes the next write, flush, seek or close fail, for tests of the failure paths.
    void fail_after_bytes(uint64_t written_bytes) { fail_after_ = written_bytes; }
    void fail_on_close() { fail_on_close_ = true; }
    void fail_on_seek() { fail_on_seek_ = true; }

private:
    MemoryStream() = default;
    std::span<const uint8_t> view_;
    std::vector<uint8_t> owned_;
    bool writable_ = false;
    bool closed_ = false;
    bool fail_on_close_ = false;
    bool fail_on_seek_ = false;
    uint64_t position_ = 0;
    uint64_t cap_ = UINT64_MAX;
    uint64_t written_ = 0;
    uint64_t fail_after_ = UINT64_MAX;
};

}  // namespace legacy_conversion
