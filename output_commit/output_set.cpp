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
#include "live_temporaries.h"
#include "output_commit/file_io.h"
#include "recovery.h"
#include "system_calls.h"

namespace output_commit {

namespace {

// Rounds of taking the folder locks again when recovery needs one that another job holds; on the
// last, a set that needs a busy folder is left for a later job.
constexpr int kLockRounds = 8;
// Fresh names tried when a hidden name is taken.
constexpr int kNameAttempts = 16;

using live_temporaries::SignalsHeld;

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

}  // namespace

OutputSet::OutputSet() = default;
OutputSet::~OutputSet() { discard(); }

bool OutputSet::fail(int member, std::string text) {
    error_member_ = member;
    error_ = std::move(text);
    return false;
}

bool OutputSet::finished() {
    if (state_ == SetState::open) return false;
    fail(-1, state_ == SetState::committed ? "The output set has already been committed"
             : state_ == SetState::failed  ? "The output set has already failed"
                                           : "The output set has been discarded");
    return true;
}

std::size_t OutputSet::folder_for(std::unique_ptr<Folder> folder) {
    for (std::size_t k = 0; k < folders_.size(); ++k)
        if (folders_[k]->id() == folder->id()) return k;
    folders_.push_back(std::move(folder));
    return folders_.size() - 1;
}

// ---- add ----------------------------------------------------------------------------------------

int OutputSet::add(const std::string& target, const char* suffix) {
    if (finished()) return -1;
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
        if (earlier.temporary_name == member.name && folders_[earlier.folder]->id() == opened->id())
            return fail(index, "The same file is named as two outputs"), -1;
    const struct stat& folder_status = opened->status();
    if (exists && (folder_status.st_mode & S_ISVTX) && folder_status.st_uid != ::geteuid() &&
        existing.st_uid != ::geteuid() && !may_override_sticky())
        return fail(index, text_of(EPERM)), -1;
    member.folder = folder_for(std::move(opened));

    // What interrupted jobs left in the folder goes first; the temporary is made under the same lock,
    // so no other job's tidy sees it before it is locked.
    std::size_t unlocked = 0;
    if (!lock_and_recover({member.folder}, unlocked)) return fail(index, text_of(errno)), -1;
    const bool made = make_temporary(member, suffix);
    unlock_all();
    if (!made) return fail(index, text_of(errno)), -1;
    members_.push_back(std::move(member));
    return index;
}

bool OutputSet::make_temporary(Member& member, const char* suffix) {
    // Room first: once the temporary file exists, nothing may fail before it is recorded.
    members_.reserve(members_.size() + 1);
    const Folder& folder = *folders_[member.folder];
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && member.fd < 0; ++attempt) {
        const std::string name = hidden_name(member.name, random_tag(), suffix);
        const SignalsHeld held;
        const int registration = live_temporaries::reserve(folder.fd(), folder.id(), name);
        member.fd = calls::create_at(folder.fd(), name, O_WRONLY, 0666);
        error = errno;
        if (member.fd < 0) {
            live_temporaries::withdraw(registration);
            if (error != EEXIST) break;
            continue;
        }
        live_temporaries::made(registration);
        member.registration = registration;
        member.temporary_name = name;
    }
    if (member.fd < 0) {
        errno = error;
        return false;
    }
    member.temporary = (std::filesystem::path(member.final_path).parent_path() / member.temporary_name).string();
    // A descriptor of its own, for the lock and the sync: a separate open reports every write-back
    // error from now on, whatever the writer's descriptor has seen.
    member.own_fd = ::openat(folder.fd(), member.temporary_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (member.own_fd < 0) member.own_fd = ::fcntl(member.fd, F_DUPFD_CLOEXEC, 0);
    if (member.own_fd >= 0 && (hold_temporary(member.own_fd) || !folder.locked())) return true;
    // Unlocked, another job would take it for a left-over.
    error = member.own_fd < 0 ? errno : ENOLCK;
    {
        const SignalsHeld held;
        calls::unlink_at(folder.fd(), member.temporary_name);
        live_temporaries::withdraw(member.registration);
    }
    if (member.own_fd >= 0) ::close(member.own_fd);
    ::close(member.fd);
    member.fd = member.own_fd = member.registration = -1;
    errno = error;
    return false;
}

int OutputSet::take_fd(std::size_t i) {
    if (i >= members_.size()) return -1;
    int fd = members_[i].fd;
    members_[i].fd = -1;
    return fd;
}

// ---- locks and recovery -------------------------------------------------------------------------

bool OutputSet::lock_and_recover(std::vector<std::size_t> wanted, std::size_t& unlocked) {
    const std::vector<std::size_t> tidied = wanted;
    for (int round = 1;; ++round) {
        // Waiting only in one order (device, inode), and never while holding a lock taken out of it.
        std::sort(wanted.begin(), wanted.end(),
                  [&](std::size_t a, std::size_t b) { return folders_[a]->id() < folders_[b]->id(); });
        for (std::size_t k : wanted) {
            if (folders_[k]->lock(true) != Folder::Lock::failed) continue;
            const int error = errno;
            unlock_all();
            unlocked = k;
            errno = error;
            return false;
        }

        std::optional<std::size_t> needed;
        const bool last_round = round == kLockRounds;
        const OtherFolder other_folder = [&](const std::string& path, FileId id, bool& busy) -> Folder* {
            std::size_t k = 0;
            while (k < folders_.size() && !(folders_[k]->id() == id)) ++k;
            if (k == folders_.size()) {
                auto opened = Folder::open(path);
                if (!opened || !(opened->id() == id)) return nullptr;
                folders_.push_back(std::move(opened));
            }
            Folder& folder = *folders_[k];
            const Folder::Lock lock = folder.locked() ? Folder::Lock::held : folder.lock(false);
            if (lock == Folder::Lock::held || lock == Folder::Lock::unsupported) return &folder;
            if (lock == Folder::Lock::busy && !last_round) {
                busy = true;
                needed = k;
            }
            return nullptr;
        };
        // A folder without the commit lock cannot tell a running job's files from left-overs.
        const bool done = std::all_of(tidied.begin(), tidied.end(), [&](std::size_t k) {
            return !folders_[k]->locked() || recover_folder(*folders_[k], other_folder);
        });
        // Nothing is busy on the last round.
        if (done) return true;
        unlock_all();
        if (needed) wanted.push_back(*needed);
    }
}

void OutputSet::unlock_all() {
    for (auto& folder : folders_) folder->unlock();
}

// ---- commit, phase by phase ---------------------------------------------------------------------

bool OutputSet::commit() {
    if (finished()) return false;
    if (!close_writers() || !sync_new_files() || !lock_folders() || !note_old_files() || !keep_old_files() ||
        !write_records() || !put_in_place()) {
        state_ = SetState::failed;
        return false;
    }
    finish();
    return true;
}

bool OutputSet::abandon(int member, int error) {
    remove_backups_and_records();
    unlock_all();
    fail(member, text_of(error));
    discard();
    return false;
}

bool OutputSet::close_writers() {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& member = members_[i];
        const int fd = member.fd;
        member.fd = -1;
        if (fd >= 0 && calls::close_fd(fd) != 0) return abandon(static_cast<int>(i), errno);
        member.state = State::closed;
    }
    return true;
}

bool OutputSet::sync_new_files() {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& member = members_[i];
        // A replaced file keeps its owner, group and mode (chown first: it may clear set-id bits).
        // Where the process may not set them, the new file is the caller's own, as any new file.
        struct stat existing {};
        if (::stat(member.final_path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
            const int folder = folders_[member.folder]->fd();
            if (calls::chown_at(folder, member.temporary_name, existing.st_uid, existing.st_gid) != 0)
                (void)!calls::chown_at(folder, member.temporary_name, static_cast<uid_t>(-1), existing.st_gid);
            (void)!calls::chmod_at(folder, member.temporary_name, existing.st_mode & 07777);
        }
        // The new files' data is on disk before any name changes.
        if (!sync_temporary(member)) return abandon(static_cast<int>(i), errno);
        member.state = State::synced;
    }
    return true;
}

bool OutputSet::sync_temporary(Member& member) {
    const Folder& folder = *folders_[member.folder];
    const auto now = folder.entry(member.temporary_name);
    if (!now) return false;
    int fd = member.own_fd;
    struct stat own {};
    const bool reopen = fd < 0 || ::fstat(fd, &own) != 0 || !(id_of(own) == id_of(*now));
    // Another set of this process may have put a new file under the temporary name (a library that
    // was handed it as its target).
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

bool OutputSet::lock_folders() {
    std::vector<std::size_t> wanted;
    for (const Member& m : members_)
        if (std::find(wanted.begin(), wanted.end(), m.folder) == wanted.end()) wanted.push_back(m.folder);
    std::size_t unlocked = 0;
    if (lock_and_recover(wanted, unlocked)) return true;
    const int error = errno;
    // A folder that only a record left there needs concerns the whole set.
    const auto first =
        std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.folder == unlocked; });
    return abandon(first == members_.end() ? -1 : static_cast<int>(first - members_.begin()), error);
}

bool OutputSet::note_old_files() {
    staging_only_ = std::all_of(members_.begin(), members_.end(), [&](const Member& m) {
        return live_temporaries::is_live(folders_[m.folder]->id(), m.name);
    });
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        const auto now = folders_[m.folder]->entry(m.name);
        if (!now) continue;
        if (!S_ISREG(now->st_mode)) {
            unlock_all();
            fail(static_cast<int>(i), refusal_of(*now));
            discard();
            return false;
        }
        m.old_file = id_of(*now);
        m.old_stamp = stamp_of(*now);
    }
    return true;
}

bool OutputSet::keep_old_files() {
    if (!needs_record()) return true;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& member = members_[i];
        if (!member.old_file) continue;
        const Folder& folder = *folders_[member.folder];
        int error = EEXIST;
        for (int attempt = 0; attempt < kNameAttempts && member.backup_name.empty(); ++attempt) {
            const std::string name = hidden_name(member.name, random_tag(), "keep");
            if (make_backup(folder, member.name, name)) {
                member.backup_name = name;
            } else {
                error = errno;
                if (error != EEXIST) break;
            }
        }
        if (member.backup_name.empty()) return abandon(static_cast<int>(i), error);
        const auto kept = folder.entry(member.backup_name);
        if (!kept) return abandon(static_cast<int>(i), errno);
        member.backup_file = id_of(*kept);
    }
    return true;
}

bool OutputSet::write_records() {
    if (!needs_record()) return true;
    CommitRecord record;
    for (const Member& m : members_) {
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
        if (std::any_of(written.begin(), written.end(), [&](const auto& w) { return w.first == m.folder; })) continue;
        written.emplace_back(m.folder, first);
        const Folder& folder = *folders_[m.folder];
        // Each folder's copy is named after its first member, which is how recovery finds it.
        const std::string name = hidden_name(m.name, tag, "commit");
        const int fd = calls::create_at(folder.fd(), name, O_WRONLY, 0600);
        if (fd < 0) return abandon(first, errno);
        records_.emplace_back(m.folder, name);
        bool done = write_all(fd, bytes.data(), bytes.size()) && calls::data_sync(fd) == 0;
        int error = errno;
        if (calls::close_fd(fd) != 0 && done) {
            done = false;
            error = errno;
        }
        if (!done) return abandon(first, error);
    }
    // The backups' and records' names must stand before the first rename.
    for (const auto& [k, first] : written)
        if (!folders_[k]->sync()) return abandon(first, errno);
    return true;
}

bool OutputSet::put_in_place() {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        const Folder& folder = *folders_[m.folder];
        if (calls::rename_at(folder.fd(), m.temporary_name, m.name) != 0) return undo(i, static_cast<int>(i), errno);
        m.state = State::renamed;
        const SignalsHeld held;
        live_temporaries::withdraw(m.registration);
        m.registration = -1;
        // When the target was another set's live temporary, this file is that set's now.
        live_temporaries::hand_over(folder.id(), m.name, m.own_fd);
    }
    return true;
}

void OutputSet::finish() {
    // The new names must stand before the backups go (no name of a staging-only set needs to: the
    // owner renames them on). A folder that cannot be synced after the renames does not undo them:
    // the data is synced and every name is in place (as SQLite treats a failed sync of a folder).
    if (!staging_only_) sync_renamed_folders();
    remove_backups_and_records();
    unlock_all();
    for (Member& m : members_) m.state = State::committed;
    state_ = SetState::committed;
    discard();  // closes the layer's descriptors and folders
}

void OutputSet::sync_renamed_folders() const {
    std::vector<std::size_t> synced;
    for (const Member& m : members_) {
        if (std::find(synced.begin(), synced.end(), m.folder) != synced.end()) continue;
        synced.push_back(m.folder);
        folders_[m.folder]->sync();
    }
}

void OutputSet::remove_backups_and_records() {
    bool backup_left = false;
    for (Member& m : members_) {
        if (m.backup_name.empty()) continue;
        if (calls::unlink_at(folders_[m.folder]->fd(), m.backup_name) != 0 && errno != ENOENT) backup_left = true;
        m.backup_name.clear();
    }
    // A backup never outlives its record: the record tells the next job whether the backup is still
    // the last copy of an old file, or only left over.
    if (!backup_left)
        for (const auto& [k, name] : records_) calls::unlink_at(folders_[k]->fd(), name);
    records_.clear();
}

bool OutputSet::undo(std::size_t renamed_count, int member, int error) {
    std::string kept_path, left_path;
    bool whole = true;
    for (std::size_t j = renamed_count; j-- > 0;) {
        Member& m = members_[j];
        const Folder& folder = *folders_[m.folder];
        if (!m.backup_name.empty()) {
            if (calls::rename_at(folder.fd(), m.backup_name, m.name) == 0) {
                m.backup_name.clear();
                m.state = State::restored;
                continue;
            }
            if (kept_path.empty()) kept_path = folder.path_of(m.backup_name);
        } else if (!m.old_file && (calls::unlink_at(folder.fd(), m.name) == 0 || errno == ENOENT)) {
            m.state = State::restored;
            continue;
        } else if (!m.old_file && left_path.empty()) {
            left_path = folder.path_of(m.name);
        }
        m.state = State::left;
        whole = false;
    }
    sync_renamed_folders();
    std::string text = text_of(error);
    if (!kept_path.empty()) text += "; the old file is kept as \"" + kept_path + "\"";
    if (!left_path.empty()) text += "; \"" + left_path + "\" is left in place and is not a finished output";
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

void OutputSet::discard() {
    for (auto& member : members_) {
        if (member.fd >= 0) ::close(member.fd);
        member.fd = -1;
        if (member.state == State::writing || member.state == State::closed || member.state == State::synced) {
            // Removed before its lock goes, so no other job ever finds it unlocked.
            const SignalsHeld held;
            calls::unlink_at(folders_[member.folder]->fd(), member.temporary_name);
            live_temporaries::withdraw(member.registration);
            member.registration = -1;
            member.state = State::removed;
        }
        if (member.own_fd >= 0) ::close(member.own_fd);
        member.own_fd = -1;
    }
    if (!keep_for_recovery_) remove_backups_and_records();
    unlock_all();
    folders_.clear();
    records_.clear();
    keep_for_recovery_ = false;
    if (state_ != SetState::committed) members_.clear();
    // A commit that fails ends failed once its discard() is done.
    if (state_ == SetState::open) state_ = SetState::discarded;
}

}  // namespace output_commit
