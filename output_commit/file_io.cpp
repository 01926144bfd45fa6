#include "output_commit/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "output_commit/writeback.h"
#include "system_calls.h"

namespace output_commit {

namespace {

constexpr std::size_t kCopyStep = std::size_t{8} << 20;  // as the write-back's step
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// Errors by which a clone or copy_file_range says it does not copy between these two files.
bool way_not_taken(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EBADF;
}

bool changed_length() {
    errno = EIO;
    return false;
}

// Puts every byte through put_some (a write that may take part of what it is given); a write that
// takes nothing is a full disk.
template <typename PutSome>
bool put_all(const void* bytes, std::size_t size, PutSome put_some) {
    const auto* at = static_cast<const char*>(bytes);
    std::uint64_t done = 0;
    while (size > 0) {
        const ssize_t put = put_some(at, size, done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        at += put;
        size -= static_cast<std::size_t>(put);
        done += static_cast<std::uint64_t>(put);
    }
    return true;
}

}  // namespace

bool write_all(int fd, const void* bytes, std::size_t size) {
    return put_all(bytes, size,
                   [fd](const char* at, std::size_t left, std::uint64_t) { return calls::write_some(fd, at, left); });
}

bool write_all_at(int fd, const void* bytes, std::size_t size, std::uint64_t offset) {
    return put_all(bytes, size, [fd, offset](const char* at, std::size_t left, std::uint64_t done) {
        return calls::write_some_at(fd, at, left, static_cast<off_t>(offset + done));
    });
}

bool copy_file(int from, int to) {
    struct stat source {};
    if (::fstat(from, &source) != 0) return false;
    if (!S_ISREG(source.st_mode)) {
        errno = EINVAL;
        return false;
    }
    const off_t size = source.st_size;
    if (calls::clone(to, from) == 0) {
        // The clone is the file as it was at that instant; its length tells whether that is the file
        // measured above.
        struct stat copy {};
        if (::fstat(to, &copy) != 0) return false;
        return copy.st_size == size || changed_length();
    }
    if (!way_not_taken(errno)) return false;

    Writeback writeback(to);
    off_t done = 0;
    for (bool kernel_copy = true; kernel_copy;) {
        off_t in = done, out = done;
        const ssize_t moved = calls::copy_range(from, &in, to, &out, kCopyStep);
        if (moved > 0) {
            done += moved;
            if (done > size) return changed_length();
            writeback.written_to(static_cast<std::uint64_t>(done));
        } else if (moved == 0) {
            break;  // the end of the source, or a file system that copies nothing: reading tells
        } else if (errno != EINTR) {
            if (!way_not_taken(errno)) return false;
            kernel_copy = false;
        }
    }
    std::unique_ptr<char[]> buffer;
    for (;;) {
        if (!buffer) buffer.reset(new (std::nothrow) char[kBufferBytes]);
        if (!buffer) {
            errno = ENOMEM;
            return false;
        }
        const ssize_t got = ::pread(from, buffer.get(), kBufferBytes, done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (!write_all_at(to, buffer.get(), static_cast<std::size_t>(got), static_cast<std::uint64_t>(done)))
            return false;
        done += got;
        if (done > size) return changed_length();
        writeback.written_to(static_cast<std::uint64_t>(done));
    }
    return done == size || changed_length();
}

}  // namespace output_commit
