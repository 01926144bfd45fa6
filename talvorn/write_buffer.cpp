#include "write_buffer.h"

#include "output_commit/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace talvorn::dspfile {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

}  // namespace

WriteBuffer::WriteBuffer(int fd) : fd_(fd) {
    const off_t at = fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
    position_ = at > 0 ? at : 0;
}

WriteBuffer::~WriteBuffer() {
    if (fd_ >= 0) ::close(fd_);
}

SF_VIRTUAL_IO* WriteBuffer::callbacks() {
    static SF_VIRTUAL_IO io = {get_filelen, seek, read, write, tell};
    return &io;
}

void WriteBuffer::fail(int error) {
    if (failed_errno_ == 0) failed_errno_ = error != 0 ? error : EIO;
}

// Once a write has failed, nothing more is written: the file is already short of what libsndfile
// thinks it wrote, and finish() will say so.
bool WriteBuffer::write_through(const unsigned char* bytes, std::size_t count) {
    if (failed()) return false;
    if (!output_commit::write_all(fd_, bytes, count)) {
        fail(errno);
        // Part of it may be written: the offset says how much.
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        if (at >= 0) position_ = at;
        return false;
    }
    position_ += static_cast<sf_count_t>(count);
    return true;
}

bool WriteBuffer::flush() {
    const bool written = write_through(held_.get(), used_);
    used_ = 0;
    return written;
}

sf_count_t WriteBuffer::get_filelen(void* data) {
    WriteBuffer& self = of(data);
    if (!self.flush()) return -1;
    struct stat status {};
    if (::fstat(self.fd_, &status) != 0) {
        self.fail(errno);
        return -1;
    }
    return status.st_size;
}

sf_count_t WriteBuffer::seek(sf_count_t offset, int whence, void* data) {
    WriteBuffer& self = of(data);
    if (!self.flush()) return -1;
    const off_t at = ::lseek(self.fd_, offset, whence);
    if (at < 0) {
        self.fail(errno);
        return -1;
    }
    self.position_ = at;
    return at;
}

sf_count_t WriteBuffer::read(void* buffer, sf_count_t count, void* data) {
    WriteBuffer& self = of(data);
    if (count <= 0 || !self.flush()) return 0;
    const ssize_t n = ::read(self.fd_, buffer, static_cast<std::size_t>(count));
    if (n < 0) {
        self.fail(errno);
        return 0;
    }
    self.position_ += n;
    return n;
}

sf_count_t WriteBuffer::write(const void* buffer, sf_count_t count, void* data) {
    WriteBuffer& self = of(data);
    if (count <= 0 || self.failed()) return 0;
    const auto* from = static_cast<const unsigned char*>(buffer);
    auto left = static_cast<std::size_t>(count);
    // A large piece (libsndfile passes raw writes on whole) gains nothing from a copy. The buffer
    // is left uninitialised: only the pages it fills are ever touched.
    if (!self.held_ && !self.no_buffer_ && left < kBufferBytes / 4) {
        self.held_.reset(new (std::nothrow) unsigned char[kBufferBytes]);
        self.no_buffer_ = !self.held_;
    }
    if (!self.held_ || left >= kBufferBytes / 4) {
        if (!self.flush() || !self.write_through(from, left)) return 0;
        return count;
    }
    while (left > 0) {
        const std::size_t take = std::min(left, kBufferBytes - self.used_);
        std::memcpy(self.held_.get() + self.used_, from, take);
        self.used_ += take;
        from += take;
        left -= take;
        // A failed write loses bytes libsndfile counted as written before this call; this call
        // at least comes short, so that the file is marked incomplete at once.
        if (self.used_ == kBufferBytes && !self.flush()) return 0;
    }
    return count;
}

sf_count_t WriteBuffer::tell(void* data) {
    const WriteBuffer& self = of(data);
    return self.position_ + static_cast<sf_count_t>(self.used_);
}

bool WriteBuffer::finish() {
    const bool flushed = flush();
    if (fd_ >= 0) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0 && flushed) fail(errno);
    }
    return !failed();
}

std::string WriteBuffer::error_text() const {
    return std::string("System error : ") + std::strerror(failed_errno_ != 0 ? failed_errno_ : EIO) + ".";
}

}  // namespace talvorn::dspfile
