/*
 * Implements ByteSource twice, once over a regular file read with positional reads and once over
 * an owned byte vector, each created by a factory function. open_file_source rejects anything but
 * a regular file, fixes the size from fstat at open time, and hands ownership of the descriptor to
 * FileSource. MemorySource clips each read to its vector.
 */
#include "bw64/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bw64/error.h"
#include "bw64/file_descriptor.h"

namespace bw64 {
namespace {

class FileSource final : public ByteSource {
public:
    FileSource(FileDescriptor fd, uint64_t size, std::string path)
        : fd_(std::move(fd)), size_(size), path_(std::move(path)) {}

    uint64_t size() const override { return size_; }

    // Loops until n bytes arrive or pread reports end of file, retrying after EINTR, so a short
    // count means end of file. The reads go to the file itself and are not capped at size_.
    std::size_t read_at(uint64_t offset, void* into, std::size_t n) const override {
        auto* out = static_cast<uint8_t*>(into);
        std::size_t done = 0;
        while (done < n) {
            // pread moves no file position, so header reads never disturb the sample stream.
            ssize_t got = ::pread(fd_.get(), out + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR) continue;
                throw Error("cannot read \"" + path_ + "\": " + std::strerror(errno));
            }
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    FileDescriptor fd_;
    uint64_t size_;
    std::string path_;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint64_t size() const override { return bytes_.size(); }

    std::size_t read_at(uint64_t offset, void* into, std::size_t n) const override {
        // An offset at or past the end yields 0. Otherwise the count is clipped to what remains:
        // 10 bytes, offset 8, n = 5 gives 2.
        if (offset >= bytes_.size()) return 0;
        std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(n, bytes_.size() - offset));
        if (count != 0) std::memcpy(into, bytes_.data() + offset, count);  // an empty chunk may have no buffer
        return count;
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<ByteSource> open_file_source(const std::string& path) {
    // Non-blocking, so a FIFO or a device is refused at once instead of waiting for a writer.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) throw Error("cannot open \"" + path + "\": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw Error("cannot open \"" + path + "\": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw Error("cannot open \"" + path + "\": not a regular file");
    // Once the file is known to be regular, O_NONBLOCK is cleared so later reads behave normally.
    // If F_GETFL fails, the flag stays set.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags != -1) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // The size is captured once here, so later growth or truncation of the file does not change
    // size().
    return std::make_unique<FileSource>(std::move(fd), static_cast<uint64_t>(info.st_size), path);
}

std::unique_ptr<ByteSource> memory_source(std::vector<uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

}  // namespace bw64
