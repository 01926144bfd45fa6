#include "recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "commit_record.h"
#include "hidden_names.h"
#include "system_calls.h"

namespace output_commit {

namespace {

constexpr int kGiveBackAttempts = 100;

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_regular(const std::optional<struct stat>& status) { return status && S_ISREG(status->st_mode); }

// A record's bytes, when it is a regular file of the caller's with one name and of record size.
std::optional<std::string> read_record(const Folder& folder, const std::string& name) {
    const int fd = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1 &&
        static_cast<std::uint64_t>(status.st_size) <= kMaxRecordBytes) {
        std::string data(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got == data.size()) bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}

// True when the two entries of the folder are one file, or two regular files of the same bytes.
bool same_content(const Folder& folder, const std::string& a, const std::string& b) {
    const auto first = folder.entry(a), second = folder.entry(b);
    if (!is_regular(first) || !is_regular(second)) return false;
    if (id_of(*first) == id_of(*second)) return true;
    if (first->st_size != second->st_size) return false;
    const int fa = ::openat(folder.fd(), a.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    const int fb = fa < 0 ? -1 : ::openat(folder.fd(), b.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    bool same = fa >= 0 && fb >= 0;
    static constexpr std::size_t kBlock = 1 << 16;
    std::string block_a(kBlock, '\0'), block_b(kBlock, '\0');
    for (off_t at = 0; same;) {
        const ssize_t na = ::pread(fa, block_a.data(), kBlock, at);
        const ssize_t nb = na <= 0 ? na : ::pread(fb, block_b.data(), static_cast<std::size_t>(na), at);
        if (na < 0 || nb != na) same = false;  // an error, or a file that changed under the check
        if (!same || na == 0) break;
        same = std::equal(block_a.begin(), block_a.begin() + na, block_b.begin());
        at += na;
    }
    // Both ran to their end at the size both had.
    if (fb >= 0) ::close(fb);
    if (fa >= 0) ::close(fa);
    return same;
}

// "<base>.orig.<ext>" for a target's name, then "<base>.orig-2.<ext>" and on; cut (at a whole UTF-8
// character) to the file-name limit.
std::string visible_backup_name(const std::string& target, int attempt) {
    const std::size_t dot = target.rfind('.');
    std::string base = dot == std::string::npos || dot == 0 ? target : target.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : target.substr(dot);
    const std::string orig = attempt == 1 ? ".orig" : ".orig-" + std::to_string(attempt);
    const std::size_t room = kNameMax > orig.size() + ext.size() ? kNameMax - orig.size() - ext.size() : 0;
    if (base.size() > room) {
        std::size_t end = room;
        while (end > 0 && (static_cast<unsigned char>(base[end]) & 0xC0) == 0x80) --end;
        base.resize(end);
    }
    return base + orig + ext;
}

// Renames `backup`, the old file of `target` that recovery cannot put back, to a free visible name
// beside it. False when it stays hidden (every name taken, or the rename failed): the next job tries
// again.
bool give_back(const Folder& folder, const std::string& backup, const std::string& target) {
    for (int attempt = 1; attempt <= kGiveBackAttempts; ++attempt) {
        const std::string name = visible_backup_name(target, attempt);
        if (calls::rename_new_at(folder.fd(), backup, name) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system that cannot rename without replacing: the commit lock keeps our own jobs out.
        if (folder.entry(name)) continue;
        return calls::rename_at(folder.fd(), backup, name) == 0;
    }
    return false;
}

// How far a record's identities are trusted.
enum class Trust {
    exact,    // its checksum holds and it names this folder: files are known by inode and stamp
    moved,    // its checksum holds but this folder was moved to another file system since, where
              // every file has a new inode: files are known by their size and modification time
    damaged,  // its checksum fails: it only puts old files back where every identity matches
};

// Removes `name` when it is still the file `id`.
bool remove_if_same(const Folder& folder, const std::string& name, const std::optional<FileId>& id) {
    if (name.empty() || !id) return true;
    const auto found = folder.entry(name);
    if (!found || !(id_of(*found) == *id)) return true;
    return calls::unlink_at(folder.fd(), name) == 0 || errno == ENOENT;
}

enum class Outcome { done, kept, busy };

struct RecordCopy {
    const std::string& name;
    const std::string& tag;
    const std::string& bytes;
    FileId folder_id;  // the folder's identity the record gives for this copy's folder
    Trust trust;
};

Outcome recover_set(Folder& here, const RecordCopy& copy, const CommitRecord& record, const OtherFolder& other_folder) {
    const auto& members = record.members;
    // Each member's folder, when it may be changed: this one, or another that holds the same record.
    std::vector<Folder*> place(members.size(), nullptr);
    std::vector<std::pair<Folder*, std::string>> copies{{&here, copy.name}};
    std::vector<FileId> resolved;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const RecordMember& m = members[i];
        if (m.folder_id == copy.folder_id) {
            place[i] = &here;
            continue;
        }
        if (std::find(resolved.begin(), resolved.end(), m.folder_id) != resolved.end()) {
            for (std::size_t j = 0; j < i; ++j)
                if (members[j].folder_id == m.folder_id) place[i] = place[j];
            continue;
        }
        resolved.push_back(m.folder_id);
        bool busy = false;
        Folder* other = other_folder ? other_folder(m.folder, m.folder_id, busy) : nullptr;
        if (busy) return Outcome::busy;
        if (!other) continue;
        // A folder's copy is named after its first member.
        const std::string other_copy = hidden_name(m.target, copy.tag, "commit");
        if (read_record(*other, other_copy) != copy.bytes) continue;
        place[i] = other;
        copies.emplace_back(other, other_copy);
    }

    const auto by_stamp = [&](std::size_t i) { return place[i] == &here && copy.trust == Trust::moved; };
    // Whether a member's backup is still the file the record kept.
    const auto is_backup = [&](std::size_t i, const std::optional<struct stat>& found) {
        const RecordMember& m = members[i];
        if (!is_regular(found) || !m.backup_file) return false;
        return by_stamp(i) ? stamp_of(*found) == m.old_stamp : id_of(*found) == *m.backup_file;
    };

    enum class State { old_file, new_file, changed };
    std::vector<State> state(members.size());
    bool all_new = true;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const RecordMember& m = members[i];
        std::optional<struct stat> now;
        if (place[i]) {
            now = place[i]->entry(m.target);
        } else {
            struct stat status {};
            if (::lstat((m.folder + "/" + m.target).c_str(), &status) == 0) now = status;
        }
        // The same inode and, since a removed file's inode number may be given to the next file made,
        // the same size and modification time. In a moved folder, the size and time alone, where they
        // tell the old file from the new.
        const auto is = [&](const std::optional<FileId>& id, const FileStamp& stamp) {
            if (!is_regular(now) || !id) return false;
            if (by_stamp(i)) return stamp_of(*now) == stamp && !(m.old_file && m.old_stamp == m.new_stamp);
            return id_of(*now) == *id && stamp_of(*now) == stamp;
        };
        const bool is_new = is(m.new_file, m.new_stamp);
        const bool is_old = m.old_file ? is(m.old_file, m.old_stamp) || is(m.backup_file, m.old_stamp) : !now;
        state[i] = is_new ? State::new_file : is_old ? State::old_file : State::changed;
        all_new = all_new && is_new;
    }
    // Only a record that can be trusted shows its set finished. A damaged one may have lost members:
    // it puts back every old file it can, and leaves every backup to the tidy, which keeps what
    // differs from its target.
    if (copy.trust == Trust::damaged) all_new = false;

    bool kept = false;
    std::vector<Folder*> touched;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!place[i]) continue;
        Folder& folder = *place[i];
        const RecordMember& m = members[i];
        if (!all_new && state[i] == State::new_file) {
            if (!m.backup.empty() && is_backup(i, folder.entry(m.backup))) {
                if (calls::rename_at(folder.fd(), m.backup, m.target) != 0) kept = true;
            } else if (!m.old_file) {
                if (calls::unlink_at(folder.fd(), m.target) != 0 && errno != ENOENT) kept = true;
            }
        } else if (all_new && !m.backup.empty() && is_backup(i, folder.entry(m.backup))) {
            if (calls::unlink_at(folder.fd(), m.backup) != 0 && errno != ENOENT) kept = true;
        } else if (copy.trust == Trust::exact && state[i] == State::old_file) {
            // The target holds its old file again.
            if (!remove_if_same(folder, m.backup, m.backup_file)) kept = true;
        }
        // A changed target's backup is left to the tidy below, which gives it back beside the target.
        if (is_regular(folder.entry(m.temporary)) && !folder.in_use(m.temporary))
            calls::unlink_at(folder.fd(), m.temporary);
        if (std::find(touched.begin(), touched.end(), &folder) == touched.end()) touched.push_back(&folder);
    }
    // What was put back must stand before the record that tells how goes.
    for (Folder* folder : touched)
        if (!folder->sync()) kept = true;
    if (kept) return Outcome::kept;
    for (const auto& [folder, name] : copies) calls::unlink_at(folder->fd(), name);
    return Outcome::done;
}

// The identity the record gives this folder, read from the copy's name (each folder's copy is named
// after its first member there), and how far the record is trusted; nothing when this is no copy of
// it. A record that names no member in this folder but whose copy this is was written before the
// folder was moved to another file system (its old identity is found nowhere any more).
std::optional<std::pair<FileId, Trust>> copy_identity(const Folder& folder, const std::string& entry,
                                                      const std::string& tag, const CommitRecord& record,
                                                      bool checksum_holds) {
    const auto is_copy_for = [&](const FileId& id) {
        for (const RecordMember& m : record.members)
            if (m.folder_id == id) return entry == hidden_name(m.target, tag, "commit");
        return false;
    };
    const Trust trust = checksum_holds ? Trust::exact : Trust::damaged;
    if (is_copy_for(folder.id())) return std::pair{folder.id(), trust};
    if (!checksum_holds) return std::nullopt;
    for (const RecordMember& m : record.members) {
        if (m.folder_id == folder.id()) return std::nullopt;
        if (!is_copy_for(m.folder_id)) continue;
        const auto former = Folder::open(m.folder);
        if (former && former->id() == m.folder_id) return std::nullopt;  // a copy of a folder still there
        return std::pair{m.folder_id, Trust::moved};
    }
    return std::nullopt;
}

// The target a backup's name was made for: an entry of the folder (a name cut to fit is found by
// trying each), or the name itself when the target is gone.
std::string target_of_backup(const std::string& backup, const std::string& name,
                             const std::vector<std::string>& entries) {
    if (is_hidden_name_of(backup, name, HiddenKind::backup)) return name;
    for (const std::string& entry : entries)
        if (is_hidden_name_of(backup, entry, HiddenKind::backup)) return entry;
    return name;
}

}  // namespace

bool recover_folder(Folder& folder, const OtherFolder& other_folder) {
    const std::vector<std::string> entries = folder.names();
    std::vector<std::string> named_backups;  // backups that a record left here still names
    bool unknown_record = false;             // one that may name any backup here: they all stay
    for (const std::string& entry : entries) {
        const auto tag = record_tag(entry);
        if (!tag) continue;
        const auto bytes = read_record(folder, entry);
        if (!bytes || !is_this_version(*bytes)) {
            unknown_record = true;  // another user's, another version's, or not a record
            continue;
        }
        auto record = decode_record(*bytes);
        const bool checksum_holds = record.has_value();
        if (!record) record = decode_record(*bytes, Checksum::ignored);
        const auto identity = record ? copy_identity(folder, entry, *tag, *record, checksum_holds) : std::nullopt;
        if (!identity && !checksum_holds) {
            // Torn, or damaged past reading, or a copy of no set here: its backups are left to the
            // tidy below, which keeps every one that differs from its target.
            calls::unlink_at(folder.fd(), entry);
            continue;
        }
        Outcome outcome = Outcome::kept;
        if (identity)
            outcome =
                recover_set(folder, {entry, *tag, *bytes, identity->first, identity->second}, *record, other_folder);
        if (outcome == Outcome::busy) return false;
        if (outcome == Outcome::done) continue;
        for (const RecordMember& m : record->members)
            if ((identity && m.folder_id == identity->first) || m.folder_id == folder.id())
                if (!m.backup.empty()) named_backups.push_back(m.backup);
    }
    for (const std::string& entry : entries) {
        // Only regular files are ever ours: anything else under one of our names is someone else's.
        if (is_temporary_name(entry)) {
            if (is_regular(folder.entry(entry)) && !folder.in_use(entry)) calls::unlink_at(folder.fd(), entry);
            continue;
        }
        const auto name = backup_target(entry);
        if (!name || unknown_record || contains(named_backups, entry) || !is_regular(folder.entry(entry))) continue;
        // A backup of a temporary never kept a user's file.
        if (is_temporary_name(*name)) {
            calls::unlink_at(folder.fd(), entry);
            continue;
        }
        // A backup no record steers goes only where its target holds the same file again; any other
        // is the last copy of an old file, and is given back beside its target.
        const std::string target = target_of_backup(entry, *name, entries);
        if (same_content(folder, entry, target))
            calls::unlink_at(folder.fd(), entry);
        else
            give_back(folder, entry, target);
    }
    return true;
}

}  // namespace output_commit
