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

}  // namespace

bool write_all(int fd, const void* bytes, std::size_t size) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = calls::write_some(fd, at, size);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        at += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool write_all_at(int fd, const void* bytes, std::size_t size, std::uint64_t offset) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = calls::write_some_at(fd, at, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        at += put;
        size -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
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
