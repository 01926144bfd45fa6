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

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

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

// Removes `name` when it is still the file `id`.
bool remove_if_same(const Folder& folder, const std::string& name, const std::optional<FileId>& id) {
    if (name.empty() || !id) return true;
    const auto found = folder.entry(name);
    if (!found || !(id_of(*found) == *id)) return true;
    return calls::unlink_at(folder.fd(), name) == 0 || errno == ENOENT;
}

enum class Outcome { done, kept, busy };

Outcome recover_set(Folder& here, const std::string& record_name, const std::string& tag, const std::string& bytes,
                    const CommitRecord& record, const OtherFolder& other_folder) {
    const auto& members = record.members;
    // Each member's folder, when it may be changed: this one, or another that holds the same record.
    std::vector<Folder*> place(members.size(), nullptr);
    std::vector<std::pair<Folder*, std::string>> copies{{&here, record_name}};
    std::vector<FileId> resolved;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const RecordMember& m = members[i];
        if (m.folder_id == here.id()) {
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
        const std::string copy = hidden_name(m.target, tag, "commit");
        if (read_record(*other, copy) != bytes) continue;
        place[i] = other;
        copies.emplace_back(other, copy);
    }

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
        // the same size and modification time.
        const auto is = [&](const std::optional<FileId>& id, const FileStamp& stamp) {
            return now && id && id_of(*now) == *id && stamp_of(*now) == stamp;
        };
        const bool is_new = is(m.new_file, m.new_stamp);
        const bool is_old = m.old_file ? is(m.old_file, m.old_stamp) || is(m.backup_file, m.old_stamp) : !now;
        state[i] = is_new ? State::new_file : is_old ? State::old_file : State::changed;
        all_new = all_new && is_new;
    }

    bool kept = false;
    std::vector<Folder*> touched;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!place[i]) continue;
        Folder& folder = *place[i];
        const RecordMember& m = members[i];
        if (!all_new && state[i] == State::new_file) {
            const auto backup = m.backup.empty() ? std::nullopt : folder.entry(m.backup);
            if (backup && m.backup_file && id_of(*backup) == *m.backup_file) {
                if (calls::rename_at(folder.fd(), m.backup, m.target) != 0) kept = true;
            } else if (!m.old_file) {
                if (calls::unlink_at(folder.fd(), m.target) != 0 && errno != ENOENT) kept = true;
            }
        } else if (all_new || state[i] == State::old_file) {
            if (!remove_if_same(folder, m.backup, m.backup_file)) kept = true;
        }
        if (folder.entry(m.temporary) && !folder.in_use(m.temporary)) calls::unlink_at(folder.fd(), m.temporary);
        if (std::find(touched.begin(), touched.end(), &folder) == touched.end()) touched.push_back(&folder);
    }
    // What was put back must stand before the record that tells how goes.
    for (Folder* folder : touched)
        if (!folder->sync()) kept = true;
    if (kept) return Outcome::kept;
    for (const auto& [folder, name] : copies) calls::unlink_at(folder->fd(), name);
    return Outcome::done;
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
        const auto record = bytes ? decode_record(*bytes) : std::nullopt;
        if (!record) {
            if (bytes && is_this_version(*bytes))
                calls::unlink_at(folder.fd(), entry);
            else
                unknown_record = true;  // another user's, another version's, or not a record
            continue;
        }
        const RecordMember* first_here = nullptr;
        for (const RecordMember& m : record->members)
            if (!first_here && m.folder_id == folder.id()) first_here = &m;
        Outcome outcome = Outcome::kept;
        // Each folder's copy is named after its first member there; any other name is no copy of ours.
        if (first_here && entry == hidden_name(first_here->target, *tag, "commit"))
            outcome = recover_set(folder, entry, *tag, *bytes, *record, other_folder);
        if (outcome == Outcome::busy) return false;
        if (outcome == Outcome::done) continue;
        for (const RecordMember& m : record->members)
            if (m.folder_id == folder.id() && !m.backup.empty()) named_backups.push_back(m.backup);
    }
    for (const std::string& entry : entries) {
        if (is_temporary_name(entry)) {
            if (!folder.in_use(entry)) calls::unlink_at(folder.fd(), entry);
            continue;
        }
        const auto target = backup_target(entry);
        if (!target || unknown_record || contains(named_backups, entry)) continue;
        const bool target_stands =
            is_temporary_name(*target) || std::any_of(entries.begin(), entries.end(), [&](const std::string& name) {
                return is_hidden_name_of(entry, name, HiddenKind::backup);
            });
        if (target_stands && folder.entry(entry)) calls::unlink_at(folder.fd(), entry);
    }
    return true;
}

}  // namespace output_commit
