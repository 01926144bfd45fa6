#include "backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hidden_names.h"
#include "live_temporaries.h"
#include "output_commit/file_io.h"
#include "system_calls.h"

namespace output_commit {

namespace {

// What a file system answers when it keeps no hard links (FAT, exFAT, many network shares) or
// refuses this one (a foreign file under protected_hardlinks, a full link count).
bool link_refused(int error) {
    return error == EPERM || error == EXDEV || error == EMLINK || error == EOPNOTSUPP || error == ENOTSUP ||
           error == ENOSYS;
}

// A copy is the old file for whoever finds it, and what an undo or a recovery puts back: its owner
// where the process may set it, its mode, and its times (recovery knows the old file by its size and
// modification time). A file system that keeps no modes (FAT) refuses the mode, and every file there
// has the same one anyway.
bool copy_metadata(int to, const struct stat& status) {
    if (calls::chown_fd(to, status.st_uid, status.st_gid) != 0)
        (void)!calls::chown_fd(to, static_cast<uid_t>(-1), status.st_gid);
    (void)!calls::chmod_fd(to, status.st_mode & 07777);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    return calls::set_times(to, times) == 0;
}

// The copy is written under a temporary's name and renamed to the backup's only once it is whole
// and synced: a backup is always a whole old file, and a copy cut short is a left-over temporary.
bool make_copy(const Folder& folder, const std::string& name, const std::string& backup_name) {
    const int from = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (from < 0) return false;
    struct stat status {};
    const std::string staging = hidden_name(name, random_tag(), "part");
    int to = -1;
    int registration = -1;
    int error = 0;
    if (::fstat(from, &status) != 0) {
        error = errno;
    } else {
        const live_temporaries::SignalsHeld held;
        registration = live_temporaries::reserve(folder.fd(), folder.id(), staging);
        to = calls::create_at(folder.fd(), staging, O_WRONLY, 0600);
        error = to < 0 ? errno : 0;
        if (to >= 0) live_temporaries::made(registration);
    }
    if (to >= 0) {
        if (!copy_file(from, to) || !copy_metadata(to, status) || calls::data_sync(to) != 0) error = errno;
        if (calls::close_fd(to) != 0 && error == 0) error = errno;
        if (error == 0 && calls::rename_new_at(folder.fd(), staging, backup_name) != 0) {
            error = errno;
            // A file system that cannot rename without replacing: the commit lock keeps our jobs out.
            if ((error == EINVAL || error == ENOSYS) && !folder.entry(backup_name))
                error = calls::rename_at(folder.fd(), staging, backup_name) == 0 ? 0 : errno;
        }
    }
    {
        const live_temporaries::SignalsHeld held;
        if (to >= 0 && error != 0) calls::unlink_at(folder.fd(), staging);
        live_temporaries::withdraw(registration);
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
