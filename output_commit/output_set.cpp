#include "output_commit/output_set.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "backup.h"
#include "commit_record.h"
#include "folder.h"
#include "hidden_names.h"
#include "recovery.h"
#include "signal_cleanup.h"
#include "system_calls.h"

namespace output_commit {

namespace {

// Rounds of taking the folder locks again when recovery needs one that another job holds.
constexpr int kLockRounds = 8;

std::string text_of(int error) { return std::strerror(error); }

// What add() says of an entry that is not a regular file.
std::string refusal_of(const struct stat& status) {
    return S_ISDIR(status.st_mode) ? text_of(EISDIR) : "Not a regular file";
}

// Whether the process may rename over another user's file in a sticky folder (CAP_FOWNER).
bool may_override_sticky() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

OutputSet::OutputSet() = default;
OutputSet::~OutputSet() { discard(); }

bool OutputSet::fail(int member, std::string text) {
    error_member_ = member;
    error_ = std::move(text);
    return false;
}

std::size_t OutputSet::folder_for(std::unique_ptr<Folder> folder) {
    for (std::size_t k = 0; k < folders_.size(); ++k)
        if (folders_[k]->id() == folder->id()) return k;
    folders_.push_back(std::move(folder));
    return folders_.size() - 1;
}

int OutputSet::add(const std::string& target, const char* suffix) {
    const int index = static_cast<int>(members_.size());
    if (target.empty()) return fail(index, text_of(ENOENT)), -1;
    Member member;
    member.target = target;
    member.final_path = follow_links(target);
    const std::filesystem::path final_path(member.final_path);
    member.name = final_path.filename().string();
    if (member.name.empty()) return fail(index, text_of(EISDIR)), -1;

    struct stat existing {};
    const bool exists = ::lstat(member.final_path.c_str(), &existing) == 0;
    if (exists) {
        // Still a link once followed: a loop, or more links than an open would follow.
        if (S_ISLNK(existing.st_mode)) return fail(index, text_of(ELOOP)), -1;
        if (!S_ISREG(existing.st_mode)) return fail(index, refusal_of(existing)), -1;
        // What an open for writing would answer: a rename would replace even a file we may not write.
        if (::faccessat(AT_FDCWD, member.final_path.c_str(), W_OK, AT_EACCESS) != 0)
            return fail(index, text_of(errno)), -1;
    } else if (errno != ENOENT) {
        return fail(index, text_of(errno)), -1;
    }
    for (const auto& earlier : members_)
        if (same_file(earlier.final_path, member.final_path))
            return fail(index, "The same file is named as two outputs"), -1;

    auto opened = Folder::open(final_path.has_parent_path() ? final_path.parent_path().string() : ".");
    if (!opened) return fail(index, text_of(errno)), -1;
    // This set's own temporary is the earlier output's file.
    for (const Member& earlier : members_)
        if (!earlier.in_place && earlier.temporary_name == member.name &&
            folders_[earlier.folder]->id() == opened->id())
            return fail(index, "The same file is named as two outputs"), -1;
    if (exists && is_temporary_name(member.name) && opened->held_elsewhere(member.name))
        return add_in_place(std::move(member), std::move(opened));
    const struct stat& folder_status = opened->status();
    if (exists && (folder_status.st_mode & S_ISVTX) && folder_status.st_uid != ::geteuid() &&
        existing.st_uid != ::geteuid() && !may_override_sticky())
        return fail(index, text_of(EPERM)), -1;
    member.folder = folder_for(std::move(opened));
    Folder& folder = *folders_[member.folder];

    // What interrupted jobs left beside this target, and beside the earlier ones in its folder (a
    // record found now may name them too).
    std::vector<std::pair<std::size_t, std::string>> beside{{member.folder, member.name}};
    for (const Member& earlier : members_)
        if (earlier.folder == member.folder && !earlier.in_place) beside.emplace_back(earlier.folder, earlier.name);
    lock_and_recover(beside);
    unlock_all();

    // Room first: once the temporary file exists, nothing may fail before it is recorded.
    members_.reserve(members_.size() + 1);
    for (int attempt = 0; attempt < 16 && member.fd < 0; ++attempt) {
        const std::string name = hidden_name(member.name, random_tag(), suffix);
        folder.hold(name);  // before it exists, so that no other job takes it for a left-over
        member.fd = calls::create_at(folder.fd(), name, O_WRONLY, 0666);
        if (member.fd >= 0) {
            member.temporary_name = name;
            break;
        }
        const int error = errno;
        folder.release(name);
        if (error != EEXIST) return fail(index, text_of(error)), -1;
    }
    if (member.fd < 0) return fail(index, text_of(EEXIST)), -1;
    member.temporary = (final_path.parent_path() / member.temporary_name).string();
    member.own_fd = ::openat(folder.fd(), member.temporary_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (member.own_fd < 0) member.own_fd = ::fcntl(member.fd, F_DUPFD_CLOEXEC, 0);
    member.signal_slot = signal_cleanup::enrol(folder.fd(), member.temporary_name);
    members_.push_back(std::move(member));
    return index;
}

int OutputSet::add_in_place(Member member, std::unique_ptr<Folder> folder) {
    const int index = static_cast<int>(members_.size());
    members_.reserve(members_.size() + 1);
    // Opened where it is: its owner holds the name, keeps it in its signal cleanup and removes it.
    const int fd = ::openat(folder->fd(), member.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return fail(index, text_of(errno)), -1;
    struct stat status {};
    const int error = ::fstat(fd, &status) != 0 ? errno : 0;
    std::string refusal = error != 0 ? text_of(error) : S_ISREG(status.st_mode) ? "" : refusal_of(status);
    // What an earlier writer left there is no part of this output.
    if (refusal.empty() && status.st_size > 0 && ::ftruncate(fd, 0) != 0) refusal = text_of(errno);
    if (!refusal.empty()) {
        ::close(fd);
        return fail(index, std::move(refusal)), -1;
    }
    member.fd = fd;
    member.in_place = true;
    member.temporary = member.final_path;
    member.temporary_name = member.name;
    member.folder = folder_for(std::move(folder));
    members_.push_back(std::move(member));
    return index;
}

std::size_t OutputSet::renamed_count() const {
    return static_cast<std::size_t>(
        std::count_if(members_.begin(), members_.end(), [](const Member& m) { return !m.in_place; }));
}

void OutputSet::sync_renamed_folders() const {
    std::vector<std::size_t> synced;
    for (const Member& m : members_) {
        if (m.in_place || std::find(synced.begin(), synced.end(), m.folder) != synced.end()) continue;
        synced.push_back(m.folder);
        folders_[m.folder]->sync();
    }
}

int OutputSet::take_fd(std::size_t i) {
    int fd = members_[i].fd;
    members_[i].fd = -1;
    return fd;
}

bool OutputSet::lock_and_recover(const std::vector<std::pair<std::size_t, std::string>>& targets) {
    std::vector<std::size_t> wanted;
    for (const auto& [folder, name] : targets)
        if (std::find(wanted.begin(), wanted.end(), folder) == wanted.end()) wanted.push_back(folder);
    const std::vector<std::size_t> tidied = wanted;
    for (int round = 0; round < kLockRounds; ++round) {
        // Waiting only in one order (device, inode), and never while holding a lock taken out of it.
        std::vector<std::size_t> order = wanted;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return folders_[a]->id() < folders_[b]->id(); });
        for (std::size_t k : order) folders_[k]->lock(true);

        std::optional<std::size_t> needed;
        const bool last_round = round + 1 == kLockRounds;
        const OtherFolder other_folder = [&](const std::string& path, FileId id, bool& busy) -> Folder* {
            std::size_t k = 0;
            while (k < folders_.size() && !(folders_[k]->id() == id)) ++k;
            if (k == folders_.size()) {
                auto opened = Folder::open(path);
                if (!opened || !(opened->id() == id)) return nullptr;
                folders_.push_back(std::move(opened));
            }
            Folder& folder = *folders_[k];
            if (folder.locked() || folder.lock(false) != Folder::Lock::busy) return &folder;
            // On the last round a set that needs it is left for a later job.
            if (!last_round) {
                busy = true;
                needed = k;
            }
            return nullptr;
        };
        bool done = true;
        for (std::size_t k : tidied) {
            std::vector<std::string> names;
            for (const auto& [folder, name] : targets)
                if (folder == k) names.push_back(name);
            if (!recover_beside(*folders_[k], names, other_folder)) {
                done = false;
                break;
            }
        }
        if (done) return true;
        unlock_all();
        if (needed) wanted.push_back(*needed);
    }
    return false;
}

void OutputSet::unlock_all() {
    for (auto& folder : folders_) folder->unlock();
}

bool OutputSet::sync_temporary(Member& member) {
    const Folder& folder = *folders_[member.folder];
    const auto now = folder.entry(member.temporary_name);
    if (!now) return false;
    int fd = member.own_fd;
    struct stat own {};
    const bool reopen = fd < 0 || ::fstat(fd, &own) != 0 || !(id_of(own) == id_of(*now));
    // Another writer may have put a new file under the temporary name (a set of its own renamed in).
    if (reopen) fd = ::openat(folder.fd(), member.temporary_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool synced = calls::data_sync(fd) == 0;
    const int error = errno;
    if (reopen) ::close(fd);
    errno = error;
    if (synced) {
        member.new_file = id_of(*now);
        member.new_stamp = stamp_of(*now);
    }
    return synced;
}

bool OutputSet::make_backups() {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& member = members_[i];
        if (member.in_place || !member.old_file) continue;
        Folder& folder = *folders_[member.folder];
        for (int attempt = 0; attempt < 16 && member.backup_name.empty(); ++attempt) {
            const std::string name = hidden_name(member.name, random_tag(), "keep");
            folder.hold(name);
            if (make_backup(folder, member.name, name)) {
                member.backup_name = name;
                break;
            }
            const int error = errno;
            folder.release(name);
            if (error != EEXIST) return abandon(static_cast<int>(i), error), false;
        }
        const auto kept = member.backup_name.empty() ? std::nullopt : folder.entry(member.backup_name);
        if (!kept) return abandon(static_cast<int>(i), member.backup_name.empty() ? EEXIST : errno), false;
        member.backup_file = id_of(*kept);
    }
    return true;
}

bool OutputSet::write_records() {
    CommitRecord record;
    for (const Member& m : members_) {
        if (m.in_place) continue;
        const Folder& folder = *folders_[m.folder];
        record.members.push_back(RecordMember{folder.path(), folder.id(), m.name, m.temporary_name, m.backup_name,
                                              m.new_file, m.new_stamp, m.old_file, m.old_stamp, m.backup_file});
    }
    const std::string bytes = encode_record(record);
    const std::string tag = random_tag();
    // A failure here is told as the failure of the first output in that folder.
    std::vector<std::pair<std::size_t, int>> written;  // folder, first member there
    for (std::size_t i = 0; i < members_.size(); ++i) {
        const Member& m = members_[i];
        const auto first = static_cast<int>(i);
        if (m.in_place) continue;
        if (std::any_of(written.begin(), written.end(), [&](const auto& w) { return w.first == m.folder; })) continue;
        written.emplace_back(m.folder, first);
        Folder& folder = *folders_[m.folder];
        // Each folder's copy is named after its first member, which is how recovery finds it.
        const std::string name = hidden_name(m.name, tag, "commit");
        folder.hold(name);
        const int fd = calls::create_at(folder.fd(), name, O_WRONLY, 0600);
        if (fd < 0) {
            const int error = errno;
            folder.release(name);
            return abandon(first, error), false;
        }
        records_.emplace_back(m.folder, name);
        bool done = write_all(fd, bytes) && calls::data_sync(fd) == 0;
        int error = errno;
        if (calls::close_fd(fd) != 0 && done) {
            done = false;
            error = errno;
        }
        if (!done) return abandon(first, error), false;
    }
    // The backups' and records' names must stand before the first rename.
    for (const auto& [k, first] : written)
        if (!folders_[k]->sync()) return abandon(first, errno), false;
    return true;
}

void OutputSet::remove_backups_and_records() {
    for (Member& m : members_) {
        if (m.backup_name.empty()) continue;
        Folder& folder = *folders_[m.folder];
        ::unlinkat(folder.fd(), m.backup_name.c_str(), 0);
        folder.release(m.backup_name);
        m.backup_name.clear();
    }
    for (const auto& [k, name] : records_) {
        ::unlinkat(folders_[k]->fd(), name.c_str(), 0);
        folders_[k]->release(name);
    }
    records_.clear();
}

void OutputSet::abandon(int member, int error) {
    remove_backups_and_records();
    unlock_all();
    fail(member, text_of(error));
    discard();
}

bool OutputSet::undo(std::size_t replaced_count, int member, int error) {
    std::string kept_path;
    bool whole = true;
    for (std::size_t j = replaced_count; j-- > 0;) {
        Member& m = members_[j];
        if (!m.replaced) continue;
        Folder& folder = *folders_[m.folder];
        if (!m.backup_name.empty()) {
            if (calls::rename_at(folder.fd(), m.backup_name, m.name) == 0) {
                folder.release(m.backup_name);
                m.backup_name.clear();
                m.replaced = false;
            } else {
                whole = false;
                if (kept_path.empty()) kept_path = folder.path_of(m.backup_name);
            }
        } else if (!m.old_file && (calls::unlink_at(folder.fd(), m.name) == 0 || errno == ENOENT)) {
            m.replaced = false;
        } else {
            whole = false;
        }
    }
    sync_renamed_folders();
    std::string text = text_of(error);
    if (!kept_path.empty()) text += "; the old file is kept as \"" + kept_path + "\"";
    // Where a target could not be put back, its backup and the record stay for the next job.
    if (whole)
        remove_backups_and_records();
    else
        keep_for_recovery_ = true;
    unlock_all();
    fail(member, std::move(text));
    discard();
    return false;
}

bool OutputSet::commit() {
    if (committed_) return true;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        auto& member = members_[i];
        if (member.fd < 0) continue;
        const int fd = member.fd;
        member.fd = -1;
        if (calls::close_fd(fd) != 0) {
            fail(static_cast<int>(i), text_of(errno));
            discard();
            return false;
        }
    }

    // A replaced file keeps its owner, group and mode (chown first: it may clear set-id bits).
    for (auto& member : members_) {
        if (member.in_place) continue;
        struct stat existing {};
        if (::stat(member.final_path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) continue;
        const int folder = folders_[member.folder]->fd();
        const char* temporary = member.temporary_name.c_str();
        if (::fchownat(folder, temporary, existing.st_uid, existing.st_gid, AT_SYMLINK_NOFOLLOW) != 0)
            (void)!::fchownat(folder, temporary, static_cast<uid_t>(-1), existing.st_gid, AT_SYMLINK_NOFOLLOW);
        ::fchmodat(folder, temporary, existing.st_mode & 07777, 0);
    }

    // The new files' data is on disk before any name changes. A member written in place is synced
    // by the set that renames it in, through a descriptor opened before any write.
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (!members_[i].in_place && !sync_temporary(members_[i])) {
            fail(static_cast<int>(i), text_of(errno));
            discard();
            return false;
        }
    }

    std::vector<std::pair<std::size_t, std::string>> targets;
    for (const Member& m : members_)
        if (!m.in_place) targets.emplace_back(m.folder, m.name);
    if (!targets.empty()) lock_and_recover(targets);

    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        if (m.in_place) continue;
        const auto now = folders_[m.folder]->entry(m.name);
        if (now && !S_ISREG(now->st_mode)) {
            unlock_all();
            fail(static_cast<int>(i), refusal_of(*now));
            discard();
            return false;
        }
        if (now) {
            m.old_file = id_of(*now);
            m.old_stamp = stamp_of(*now);
        }
    }
    // One rename replaces one target atomically; several need backups and a record to be undone.
    if (renamed_count() > 1 && (!make_backups() || !write_records())) return false;

    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        if (m.in_place) continue;
        Folder& folder = *folders_[m.folder];
        if (calls::rename_at(folder.fd(), m.temporary_name, m.name) != 0) return undo(i, static_cast<int>(i), errno);
        m.replaced = true;
        signal_cleanup::withdraw(m.signal_slot);
        m.signal_slot = -1;
        folder.release(m.temporary_name);
    }
    // The new names must stand before the backups go. A folder that cannot be synced after the
    // renames does not undo them: the data is synced and every name is in place (as SQLite treats
    // a failed sync of a folder).
    sync_renamed_folders();
    remove_backups_and_records();
    unlock_all();
    committed_ = true;
    discard();  // closes the layer's descriptors and folders
    return true;
}

void OutputSet::discard() {
    for (auto& member : members_) {
        if (member.fd >= 0) ::close(member.fd);
        if (member.own_fd >= 0) ::close(member.own_fd);
        member.fd = member.own_fd = -1;
        if (!committed_ && !member.replaced && !member.in_place && !member.temporary_name.empty())
            ::unlinkat(folders_[member.folder]->fd(), member.temporary_name.c_str(), 0);
        signal_cleanup::withdraw(member.signal_slot);
        member.signal_slot = -1;
    }
    if (!keep_for_recovery_) remove_backups_and_records();
    unlock_all();
    folders_.clear();  // lets go of every name still held, so the next job finds what stays
    records_.clear();
    keep_for_recovery_ = false;
    if (!committed_) members_.clear();
}

}  // namespace output_commit
