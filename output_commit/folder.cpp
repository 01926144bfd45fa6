#include "folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "system_calls.h"

namespace output_commit {

namespace {

// Errors that mean the file system offers no such lock: the set goes on without it.
bool unsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EBADF || error == EINVAL ||
           error == ENOSYS;
}

int flock_again(int fd, int operation) {
    int result = 0;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result;
}

}  // namespace

FileId id_of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

FileStamp stamp_of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_size), static_cast<std::uint64_t>(status.st_mtim.tv_sec),
            static_cast<std::uint64_t>(status.st_mtim.tv_nsec)};
}

std::unique_ptr<Folder> Folder::open(const std::string& path) {
    // A folder the caller may write but not list is still used, without locks and recovery.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return nullptr;
    }
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) absolute = path;
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    return std::unique_ptr<Folder>(new Folder(fd, std::move(absolute), status));
}

Folder::Folder(int fd, std::string path, const struct stat& status)
    : fd_(fd), path_(std::move(path)), status_(status), id_(id_of(status)) {}

Folder::~Folder() {
    if (lock_fd_ >= 0) ::close(lock_fd_);  // lets go of the commit lock
    if (fd_ >= 0) ::close(fd_);
}

std::string Folder::path_of(const std::string& name) const { return path_ == "/" ? "/" + name : path_ + "/" + name; }

Folder::Lock Folder::lock(bool wait) {
    if (locked_) return Lock::held;
    // A folder opened only as a path (one the caller may not list) cannot be opened for the lock.
    if (lock_fd_ < 0) lock_fd_ = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd_ < 0) return errno == EACCES || unsupported(errno) ? Lock::unsupported : Lock::failed;
    if (calls::lock_folder(lock_fd_, wait) != 0) {
        if (errno == EWOULDBLOCK) return Lock::busy;
        return unsupported(errno) ? Lock::unsupported : Lock::failed;
    }
    locked_ = true;
    return Lock::held;
}

void Folder::unlock() {
    if (!locked_) return;
    locked_ = false;
    if (calls::unlock_folder(lock_fd_) == 0) return;
    // The lock is the open's, and no other descriptor shares it: closing it lets go.
    ::close(lock_fd_);
    lock_fd_ = -1;
}

bool Folder::in_use(const std::string& name) const {
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno != ENOENT;
    struct stat status {};
    // A temporary's holder has its shared lock: an exclusive one is refused while it lives.
    const bool free = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock_again(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

std::optional<struct stat> Folder::entry(const std::string& name) const {
    struct stat status {};
    if (::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return status;
}

std::vector<std::string> Folder::names() const {
    std::vector<std::string> found;
    const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return found;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return found;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") found.push_back(name);
    }
    ::closedir(dir);
    return found;
}

bool Folder::sync() const {
    if (calls::folder_sync(fd_) == 0) return true;
    // A folder opened only as a path, or a file system that cannot sync folders.
    return errno == EBADF || errno == EINVAL || errno == EROFS;
}

bool hold_temporary(int fd) { return flock_again(fd, LOCK_SH) == 0; }

}  // namespace output_commit
