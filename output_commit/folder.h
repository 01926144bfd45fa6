// A target's folder, held open while a set is made and committed. Every change the commit layer
// makes goes through it (the *at calls), so it lands in the folder that was locked and checked
// whatever happens to the folder's path meanwhile. Two kinds of lock tell what is in use:
// - the commit lock, an exclusive flock on the folder: one job at a time makes a temporary,
//   commits a set or tidies there. Backups and records exist only while their set holds it (or
//   after a failed undo, for recovery), so whoever holds it sees only stale ones;
// - a temporary's lock, a shared flock its set holds on the file from before the commit lock is let
//   go after making it until it is renamed or removed: a temporary that no one holds was left by a
//   job that is gone.
// Where the file system has no locks, a set goes on without them and removes nothing as left over.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output_commit/file_id.h"

namespace output_commit {

class Folder {
public:
    // Opens the folder at path; nullptr with errno set when it cannot be opened.
    static std::unique_ptr<Folder> open(const std::string& path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int fd() const { return fd_; }
    FileId id() const { return id_; }
    const struct stat& status() const { return status_; }
    // The folder's absolute path when it was opened, and a name's path in it.
    const std::string& path() const { return path_; }
    std::string path_of(const std::string& name) const;

    // failed: the lock could not be taken (errno says why), and the folder must not be used as if
    // the file system had no locks.
    enum class Lock { held, busy, unsupported, failed };
    // Takes the commit lock, waiting for it or not.
    Lock lock(bool wait);
    // Lets go of it, whatever the unlock reports: a lock left held would make every later job in
    // the folder wait for ever, this process's own sets included.
    void unlock();
    // True while the commit lock is held (false where the file system has none).
    bool locked() const { return locked_; }

    // True when a job holds the temporary file `name`, or when that cannot be told.
    bool in_use(const std::string& name) const;

    // The entry's status (symbolic links not followed), nothing when there is no such entry.
    std::optional<struct stat> entry(const std::string& name) const;
    // Every name in the folder but "." and "..".
    std::vector<std::string> names() const;
    // Makes the folder's entries durable.
    bool sync() const;

private:
    Folder(int fd, std::string path, const struct stat& status);

    int fd_ = -1;
    // The commit lock's own open of the folder, shared with no other descriptor, so that closing it
    // lets go of the lock; opened at the first lock and again after a failed unlock closed it.
    int lock_fd_ = -1;
    std::string path_;
    struct stat status_ {};
    FileId id_;
    bool locked_ = false;
};

// Takes a temporary's lock on fd, a descriptor of the file that the set keeps open. False where the
// file system has no locks; the temporary is then never taken for a left-over.
bool hold_temporary(int fd);

}  // namespace output_commit
