// The commit layer's calls that change a file or a folder, and those that take and let go of a
// folder's commit lock, each through the test seam (fault_injection.h); the names are relative to
// a folder held open, so that what is changed is in the folder that was locked and checked. Each
// returns what the system call returns, errno set.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>

namespace output_commit::calls {

int create_at(int folder, const std::string& name, int flags, unsigned mode);
int link_at(int folder, const std::string& from, const std::string& to);
int rename_at(int folder, const std::string& from, const std::string& to);
// A rename that never replaces: EEXIST when `to` exists (EINVAL where the file system cannot tell).
int rename_new_at(int folder, const std::string& from, const std::string& to);
int unlink_at(int folder, const std::string& name);
int close_fd(int fd);
// fdatasync of a file, and fsync of a folder, both again after EINTR.
int data_sync(int fd);
int folder_sync(int fd);
ssize_t write_some(int fd, const void* bytes, std::size_t size);
ssize_t write_some_at(int fd, const void* bytes, std::size_t size, off_t at);
ssize_t copy_range(int from, off_t* from_at, int to, off_t* to_at, std::size_t size);
int clone(int to, int from);
int chown_at(int folder, const std::string& name, uid_t owner, gid_t group);
int chown_fd(int fd, uid_t owner, gid_t group);
int chmod_at(int folder, const std::string& name, unsigned mode);
int chmod_fd(int fd, unsigned mode);
int set_times(int fd, const struct timespec times[2]);
// A folder's commit lock: an exclusive flock, waited for (again after EINTR) or not; and its release.
int lock_folder(int fd, bool wait);
int unlock_folder(int fd);

}  // namespace output_commit::calls
