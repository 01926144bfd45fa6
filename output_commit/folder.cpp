#include "folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace output_commit {

namespace {

// The byte of the lock range that stands for a name: FNV-1a, kept well inside off_t.
off_t offset_of(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<off_t>(hash >> 2);
}

// Errors that mean the file system offers no such lock: the set goes on without it.
bool unsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EBADF || error == EINVAL ||
           error == ENOSYS;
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
    if (fd_ >= 0) ::close(fd_);  // lets go of every lock
}

std::string Folder::path_of(const std::string& name) const { return path_ == "/" ? "/" + name : path_ + "/" + name; }

Folder::Lock Folder::lock(bool wait) {
    if (locked_) return Lock::held;
    while (::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return Lock::busy;
        return unsupported(errno) ? Lock::unsupported : Lock::busy;
    }
    locked_ = true;
    return Lock::held;
}

void Folder::unlock() {
    if (locked_) ::flock(fd_, LOCK_UN);
    locked_ = false;
}

bool Folder::name_lock(const std::string& name, short type, int command, struct flock* result) const {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = offset_of(name);
    request.l_len = 1;
    const bool done = ::fcntl(fd_, command, &request) == 0;
    if (result) *result = request;
    return done;
}

void Folder::hold(const std::string& name) {
    // Shared locks: two names that share a byte do not keep each other out.
    name_lock(name, F_RDLCK, F_OFD_SETLK, nullptr);
    held_.push_back(name);
}

void Folder::release(const std::string& name) {
    auto found = std::find(held_.begin(), held_.end(), name);
    if (found == held_.end()) return;
    held_.erase(found);
    if (std::find(held_.begin(), held_.end(), name) != held_.end()) return;
    // Another name of ours on the same byte keeps it.
    const off_t offset = offset_of(name);
    for (const auto& other : held_)
        if (offset_of(other) == offset) return;
    name_lock(name, F_UNLCK, F_OFD_SETLK, nullptr);
}

bool Folder::in_use(const std::string& name) const {
    if (std::find(held_.begin(), held_.end(), name) != held_.end()) return true;
    struct flock found {};
    if (!name_lock(name, F_WRLCK, F_OFD_GETLK, &found)) return true;
    return found.l_type != F_UNLCK;
}

bool Folder::held_elsewhere(const std::string& name) const {
    // A lock of this open file description is never reported here, only others'.
    struct flock found {};
    return name_lock(name, F_WRLCK, F_OFD_GETLK, &found) && found.l_type != F_UNLCK;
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
    while (::fsync(fd_) != 0) {
        if (errno == EINTR) continue;
        // A folder opened only as a path, or a file system that cannot sync folders.
        return errno == EBADF || errno == EINVAL || errno == EROFS;
    }
    return true;
}

}  // namespace output_commit
