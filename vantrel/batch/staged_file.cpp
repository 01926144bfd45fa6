#include "batch/staged_file.h"

#include "common/batch_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "output_commit/writeback.h"

#include <cerrno>
#include <vector>

namespace {

// Bytes moved per step; the write-back of each finished step starts while the next is copied.
constexpr std::size_t kCopyStep = 1u << 20;

// Errors by which copy_file_range says it cannot copy between these two files.
bool kernelCopyRefused(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Copies the whole file `from` into the empty file `to` from their current offsets.
bool copyBytes(int from, int to, off_t size) {
    output_commit::Writeback writeback(to);
    bool kernelCopy = true;
    std::vector<char> buffer;
    off_t done = 0;
    for (;;) {
        ssize_t moved = 0;
        if (kernelCopy) {
            moved = ::copy_file_range(from, nullptr, to, nullptr, kCopyStep, 0);
            if (moved < 0 && kernelCopyRefused(errno)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.empty()) buffer.resize(kCopyStep);
            moved = ::read(from, buffer.data(), buffer.size());
            if (moved > 0 && !writeAll(to, buffer.data(), static_cast<std::size_t>(moved))) return false;
        }
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return false;
        if (moved == 0) break;
        done += moved;
        writeback.written_to(static_cast<std::uint64_t>(done));
    }
    // A source that changed length while it was copied gives no whole copy.
    return done == size;
}

// Copies the file at `source` into `to` and gives it the source's permissions; closes `to`.
bool copyInto(int to, const QString& source) {
    const int from = ::open(source.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    bool copied = from >= 0 && ::fstat(from, &status) == 0 && S_ISREG(status.st_mode) &&
                  copyBytes(from, to, status.st_size) && ::fchmod(to, status.st_mode & 07777) == 0;
    if (from >= 0) ::close(from);
    if (::close(to) != 0) copied = false;
    return copied;
}

}  // namespace

int StagedFiles::reserve(const QString& target) {
    const QString ext = batch_paths::extension(target);
    const QByteArray suffix = ext.isEmpty() ? QByteArrayLiteral("part") : "part." + ext.toUtf8();
    const int index = set_.add(target.toUtf8().toStdString(), suffix.constData());
    if (index >= 0) staging_.append(QString::fromStdString(set_.temporary_path(static_cast<std::size_t>(index))));
    return index;
}

bool StagedFiles::add(const QString& target) {
    const int index = reserve(target);
    if (index < 0) return false;
    // The writer opens the temporary by its name and writes into it where it is.
    ::close(set_.take_fd(static_cast<std::size_t>(index)));
    return true;
}

bool StagedFiles::addCopyOf(const QString& target, const QString& source) {
    const int index = reserve(target);
    return index >= 0 && copyInto(set_.take_fd(static_cast<std::size_t>(index)), source);
}

bool StagedFiles::commit() { return set_.commit(); }
