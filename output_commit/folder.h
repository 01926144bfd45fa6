// A target's folder, held open while a set is made and committed. Every change the commit layer
// makes goes through it (the *at calls), so it lands in the folder that was locked and checked
// whatever happens to the folder's path meanwhile. It carries two kinds of lock:
// - the commit lock, an flock on the folder: one set at a time is committed or recovered there;
// - name locks, one byte of the folder's lock range per hidden file name (an open-file-description
//   lock, F_OFD_SETLK), held from before the file is made until after it is gone: a hidden file
//   whose byte no one holds was left by a job that is gone. A lock on the name rather than on the
//   file survives another writer renaming a new file over it, and covers the instant of creation.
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

    enum class Lock { held, busy, unsupported };
    // Takes the commit lock, waiting for it or not.
    Lock lock(bool wait);
    void unlock();
    bool locked() const { return locked_; }

    void hold(const std::string& name);
    void release(const std::string& name);
    // True when this folder object or another job holds the name, or when that cannot be told.
    bool in_use(const std::string& name) const;
    // True only when another holder (another job, or another copy of this layer in this process)
    // is known to hold the name; false where the file system cannot tell.
    bool held_elsewhere(const std::string& name) const;

    // The entry's status (symbolic links not followed), nothing when there is no such entry.
    std::optional<struct stat> entry(const std::string& name) const;
    // Every name in the folder but "." and "..".
    std::vector<std::string> names() const;
    // Makes the folder's entries durable.
    bool sync() const;

private:
    Folder(int fd, std::string path, const struct stat& status);
    bool name_lock(const std::string& name, short type, int command, struct flock* result) const;

    int fd_ = -1;
    std::string path_;
    struct stat status_ {};
    FileId id_;
    bool locked_ = false;
    std::vector<std::string> held_;
};

}  // namespace output_commit
