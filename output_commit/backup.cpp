#include "backup.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "system_calls.h"

namespace output_commit {

namespace {

// What a file system answers when it keeps no hard links (FAT, exFAT, many network shares) or
// refuses this one (a foreign file under protected_hardlinks, a full link count).
bool link_refused(int error) {
    return error == EPERM || error == EXDEV || error == EMLINK || error == EOPNOTSUPP || error == ENOTSUP ||
           error == ENOSYS;
}

// Errors by which copy_file_range says it cannot copy between these files.
bool copy_unsupported(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EBADF;
}

bool write_all(int fd, const char* bytes, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, bytes, size, at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
        at += put;
    }
    return true;
}

// Copies the `size` bytes of from into to, which is empty.
bool copy_bytes(int from, int to, off_t size) {
    if (::ioctl(to, FICLONE, from) == 0) return true;
    off_t done = 0;
    while (done < size) {
        off_t in = done, out = done;
        const ssize_t moved =
            ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(std::min<off_t>(size - done, 1 << 30)), 0);
        if (moved > 0) {
            done += moved;
            continue;
        }
        if (moved < 0 && errno == EINTR) continue;
        if (moved == 0 || copy_unsupported(errno)) break;
        return false;
    }
    std::vector<char> buffer;
    while (done < size) {
        if (buffer.empty()) buffer.resize(std::size_t{256} * 1024);
        const ssize_t got = ::pread(from, buffer.data(),
                                    std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(size - done)), done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;  // the file shrank under us
            return false;
        }
        if (!write_all(to, buffer.data(), static_cast<std::size_t>(got), done)) return false;
        done += got;
    }
    return true;
}

bool make_copy(const Folder& folder, const std::string& name, const std::string& backup_name) {
    const int from = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (from < 0) return false;
    struct stat status {};
    const int to = ::fstat(from, &status) == 0 ? calls::create_at(folder.fd(), backup_name, O_WRONLY, 0600) : -1;
    int error = to < 0 ? errno : 0;
    if (to >= 0) {
        if (!copy_bytes(from, to, status.st_size)) {
            error = errno;
        } else {
            // The copy is the old file for a user who finds it after a failure: its mode and owner.
            if (::fchown(to, status.st_uid, status.st_gid) != 0)
                (void)!::fchown(to, static_cast<uid_t>(-1), status.st_gid);
            ::fchmod(to, status.st_mode & 07777);
            const struct timespec times[2] = {status.st_atim, status.st_mtim};
            ::futimens(to, times);
            if (calls::data_sync(to) != 0) error = errno;
        }
        if (calls::close_fd(to) != 0 && error == 0) error = errno;
        if (error != 0) ::unlinkat(folder.fd(), backup_name.c_str(), 0);
    }
    ::close(from);
    errno = error;
    return error == 0;
}

}  // namespace

bool make_backup(const Folder& folder, const std::string& name, const std::string& backup_name) {
    if (calls::link_at(folder.fd(), name, backup_name) == 0) return true;
    if (!link_refused(errno)) return false;
    return make_copy(folder, name, backup_name);
}

}  // namespace output_commit
