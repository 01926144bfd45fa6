/*
 * Builds the shared helpers of ByteStream on the virtual read_some, write and seek, then gives two
 * back ends. Every failure goes through fail(), which latches failed(), and each back end refuses
 * further work once it is set. FileStream keeps its own position and length around a raw
 * descriptor, and its length is fixed at open for a reader and grows only by writing. MemoryStream
 * either views a caller's span or writes into an owned vector that view_ is re-pointed at after
 * each write; its writer has a cap and test hooks that make later calls fail.
 */
#include "byte_stream.h"

#include "output_commit/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace legacy_conversion {

bool ByteStream::read_exact(void* dst, size_t n) {
    // A short count latches the failure even at a clean end of stream, where read_some itself does
    // not fail.
    if (read_some(dst, n) == n) return true;
    return fail();
}

bool ByteStream::skip(uint64_t n) {
    const uint64_t here = position();
    // Testing n against length first keeps length() - n from wrapping; with length 100 and
    // position 90, n = 20 fails because 90 > 80.
    if (n > length() || here > length() - n) return fail();
    return seek(here + n);
}

uint64_t ByteStream::remaining() const {
    const uint64_t here = position();
    // A position at or past the length gives 0 instead of wrapping.
    return here < length() ? length() - here : 0;
}

bool ByteStream::write_zeros(size_t n) {
    static const uint8_t kZeros[4096] = {};
    // Writes in pieces of at most 4096 bytes; a failed piece stops at once, and the earlier pieces
    // stay written.
    while (n > 0) {
        const size_t piece = std::min(n, sizeof kZeros);
        if (!write(kZeros, piece)) return false;
        n -= piece;
    }
    return true;
}

// ---- FileStream ----------------------------------------------------------------------------------

std::unique_ptr<FileStream> FileStream::open_for_reading(const std::string& path) {
    // O_NONBLOCK keeps open() from waiting on a FIFO; it is cleared once we know it is a plain file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    // A descriptor that is not a regular file, or whose non-blocking flag cannot be cleared, is
    // closed here and nothing is returned.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The length is taken once from st_size; a reader never updates it.
    return std::unique_ptr<FileStream>(new FileStream(fd, static_cast<uint64_t>(st.st_size)));
}

std::unique_ptr<FileStream> FileStream::adopt_for_writing(int fd) {
    if (fd < 0) return nullptr;
    // The length starts at 0 whatever the descriptor already holds, so seeking past 0 fails until
    // bytes are written.
    std::unique_ptr<FileStream> stream(new FileStream(fd, 0));
    stream->writeback_ = output_commit::Writeback(fd);
    return stream;
}

FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

size_t FileStream::read_some(void* dst, size_t n) {
    if (fd_ < 0 || failed()) {
        fail();
        return 0;
    }
    auto* out = static_cast<uint8_t*>(dst);
    size_t got = 0;
    // Retries a read interrupted by a signal and stops at end of file (0) or on an error.
    while (got < n) {
        const ssize_t r = ::read(fd_, out + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            fail();
            break;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    // The position advances by what arrived, even when an error cut the read short.
    position_ += got;
    return got;
}

bool FileStream::write(const void* src, size_t n) {
    if (fd_ < 0 || failed()) return fail();
    if (!output_commit::write_all(fd_, src, n)) return fail();
    position_ += n;
    // The length is the furthest end written, so rewriting earlier bytes after a seek never
    // shrinks it.
    length_ = std::max(length_, position_);
    writeback_.written_to(position_);
    return true;
}

bool FileStream::seek(uint64_t position) {
    // Only positions within the known length are allowed, and the INT64_MAX bound keeps the cast
    // to off_t from turning negative.
    if (fd_ < 0 || failed() || position > length_ || position > static_cast<uint64_t>(INT64_MAX)) return fail();
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return fail();
    position_ = position;
    return true;
}

bool FileStream::flush() {
    // Writes go straight to the descriptor, so there is nothing of ours left to push.
    return fd_ >= 0 && !failed();
}

bool FileStream::close() {
    if (fd_ < 0) return fail();
    const int fd = fd_;
    // The descriptor is forgotten before ::close, so a failed close is not retried by the
    // destructor; a second close() fails.
    fd_ = -1;
    writeback_ = {};
    if (::close(fd) != 0) return fail();
    return !failed();
}

// ---- MemoryStream --------------------------------------------------------------------------------

std::unique_ptr<MemoryStream> MemoryStream::reader(std::span<const uint8_t> bytes) {
    // A reader is not writable, so every write on it fails.
    std::unique_ptr<MemoryStream> s(new MemoryStream());
    s->view_ = bytes;
    return s;
}

std::unique_ptr<MemoryStream> MemoryStream::writer(uint64_t cap) {
    std::unique_ptr<MemoryStream> s(new MemoryStream());
    // The view stays empty until the first write, so length() is 0 and seek beyond 0 fails.
    s->writable_ = true;
    s->cap_ = cap;
    return s;
}

size_t MemoryStream::read_some(void* dst, size_t n) {
    if (closed_ || failed()) {
        fail();
        return 0;
    }
    if (position_ >= view_.size()) return 0;
    // Clamps to the bytes left in the view; n = 10 with 4 left copies 4.
    const size_t got = static_cast<size_t>(std::min<uint64_t>(n, view_.size() - position_));
    if (got > 0) std::memcpy(dst, view_.data() + position_, got);
    position_ += got;
    return got;
}

bool MemoryStream::write(const void* src, size_t n) {
    if (!writable_ || closed_ || failed()) return fail();
    // Written this way so position + n cannot overflow; with cap 10 and position 8, n = 4 fails
    // because 8 > 6.
    if (n > cap_ || position_ > cap_ - n) return fail();
    // fail_after_ limits the total bytes written over all calls, so bytes rewritten after a seek
    // count again.
    if (n > fail_after_ || written_ > fail_after_ - n) return fail();
    const uint64_t end = position_ + n;
    try {
        // Grows only when the write ends past the buffer; an allocation failure becomes a stream
        // failure.
        if (end > owned_.size()) owned_.resize(static_cast<size_t>(end));
    } catch (const std::bad_alloc&) {
        return fail();
    }
    if (n > 0) std::memcpy(owned_.data() + position_, src, n);
    // The vector may have moved when it grew, so the view is taken again; length(), seek and
    // read_some all go through it.
    view_ = owned_;
    position_ = end;
    written_ += n;
    return true;
}

bool MemoryStream::seek(uint64_t position) {
    // For a writer the limit is the bytes written so far.
    if (closed_ || failed() || fail_on_seek_ || position > view_.size()) return fail();
    position_ = position;
    return true;
}

bool MemoryStream::close() {
    if (closed_) return fail();
    // Marked closed before the injected failure, so even a failing close leaves the stream
    // unusable, and a second close fails.
    closed_ = true;
    if (fail_on_close_) return fail();
    return !failed();
}

}  // namespace legacy_conversion
