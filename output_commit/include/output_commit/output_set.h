// The outputs of one job, written beside their targets and put in place together or not at all,
// whole across a crash or a power cut at any instant.
//
// Every output is written under a hidden temporary name in its target's folder,
// ".NAME.<random>.part", so the final rename stays on one file system. Nothing at a target changes
// until commit(), called once every output was written, closed and read back. commit() then:
//  1. syncs each temporary's data (writers start the write-back early, writeback.h);
//  2. locks each target folder, in a fixed order, so that one set at a time is committed there,
//     and puts right what an interrupted job left beside these targets (recovery.h);
//  3. for a set of several outputs, keeps each file it replaces as ".NAME.<random>.keep" (a hard
//     link, or a synced copy where links are refused: the old file never leaves its name), then
//     writes and syncs a record of the set in each of its folders (commit_record.h);
//  4. renames the temporaries in, syncs the folders, removes the backups, then the records.
// At every instant each target holds its old file or its whole new one. When a rename fails, the
// targets already replaced get their old files back; when that fails too, the backup and the
// record stay (the next job naming a target puts the set back) and error() says where the old file
// is. A set destroyed without a successful commit removes every temporary file it made, and so
// does SIGINT, SIGTERM or SIGHUP (signal_cleanup.h).
//
// A target that is itself another set's live temporary (a name of this layer's temporary shape that
// another job, or another copy of this layer in this process, holds) is written in place: a job
// hands its staging file to a writer with a set of its own, as the program does with a library.
// Such a member has no temporary, backup, record or rename of its own; commit() only closes it, and
// the set that owns the file syncs it and renames it in with the rest of its set. A set that fails
// leaves it to its owner, which removes it. Where the file system cannot tell a live temporary from
// a left-over one, such a target is replaced as any other.
//
// Every job that names a target, at add() and again in commit(), first makes whole any set an
// interrupted job left there, and removes hidden files of that target's names that no running job
// holds (a job holds a lock on each of its hidden files' names, folder.h). Nothing else is ever
// removed. Where the file system has no locks, sets go on without them and nothing is removed.
//
// Before anything is made, add() refuses what an open for writing would refuse or what would lose
// data: a folder, a device or pipe, a symbolic-link loop, a target the caller may not write (a
// read-only or foreign file), a file in a sticky folder that neither it nor the folder is the
// caller's (the rename would be refused), and a second output naming the same file as an earlier
// one. A symbolic link is followed: the file it names is replaced and the link stays. A replaced
// file keeps its mode, and its owner and group where the process may set them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output_commit/file_id.h"

namespace output_commit {

class Folder;

class OutputSet {
public:
    OutputSet();
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Checks target and creates its temporary file (or opens another set's live temporary where it
    // is, see above). Returns the member's index, or -1 with error() telling why (the text an open
    // would give, such as "Permission denied"). A failed add leaves the members added so far as
    // they were. The temporary name ends in `suffix`; a writer that picks its format from the
    // name's extension passes one that keeps it (e.g. "part.wav").
    int add(const std::string& target, const char* suffix = "part");

    std::size_t size() const { return members_.size(); }
    // Where member i's bytes go until the commit (for a member written in place, the target).
    const std::string& temporary_path(std::size_t i) const { return members_[i].temporary; }
    // The file the commit replaces: the target with its symbolic links followed.
    const std::string& final_path(std::size_t i) const { return members_[i].final_path; }
    // The path the caller asked for.
    const std::string& target(std::size_t i) const { return members_[i].target; }
    // The temporary file's descriptor, open for writing. The caller who takes it closes it (and
    // checks that close); a descriptor not taken is closed, checked, by commit().
    int take_fd(std::size_t i);

    // Puts every member in place, or none. False with error() when anything failed; the targets
    // are then as they were and no temporary file is left.
    bool commit();
    // Removes every temporary file now; the targets stay as they were.
    void discard();

    const std::string& error() const { return error_; }
    // The member error() is about, or -1 when it concerns the whole set.
    int error_member() const { return error_member_; }

private:
    struct Member {
        std::string target;
        std::string final_path;
        std::string temporary;
        std::size_t folder = 0;      // in folders_
        std::string name;            // the final file's name in its folder
        std::string temporary_name;  // and the temporary's
        std::string backup_name;     // the replaced file's backup while the set is committed
        int fd = -1;                 // the writer's, until taken
        int own_fd = -1;             // the layer's own, opened before any write, for the sync
        int signal_slot = -1;
        FileId new_file;  // the temporary's file, once synced
        FileStamp new_stamp;
        std::optional<FileId> old_file;  // the target's file before the commit
        FileStamp old_stamp;
        std::optional<FileId> backup_file;
        bool replaced = false;
        bool in_place = false;  // another set's live temporary, written where it is
    };

    bool fail(int member, std::string text);
    int add_in_place(Member member, std::unique_ptr<Folder> folder);
    // Members this set renames into place.
    std::size_t renamed_count() const;
    void sync_renamed_folders() const;
    std::size_t folder_for(std::unique_ptr<Folder> folder);
    // Locks the targets' folders and recovers beside the targets named; the locks stay held.
    bool lock_and_recover(const std::vector<std::pair<std::size_t, std::string>>& targets);
    void unlock_all();
    bool sync_temporary(Member& member);
    bool make_backups();
    bool write_records();
    void remove_backups_and_records();
    bool undo(std::size_t replaced_count, int member, int error);
    void abandon(int member, int error);

    std::vector<Member> members_;
    std::vector<std::unique_ptr<Folder>> folders_;
    std::vector<std::pair<std::size_t, std::string>> records_;  // record copies written, by folder
    std::string error_;
    int error_member_ = -1;
    bool committed_ = false;
    bool keep_for_recovery_ = false;  // an undo failed: backups and records stay
};

// The file a path names once its symbolic links are followed (the path itself when it is no link).
// A link to a file that does not exist yet gives the path the link points to; a loop, or more links
// than the kernel follows, gives a path that is still a link.
std::string follow_links(const std::string& path);

// True when both paths name one file. Where both exist: the same device and inode (hard links and
// every spelling included). Where either does not exist yet: the same absolute path once symbolic
// links are followed and "." and ".." resolved, so two spellings of one new file are one file. An
// empty path names no file.
bool same_file(const std::string& a, const std::string& b);

// A recognisable hidden name beside target that fits the file-name limit:
// ".NAME.<random>.<suffix>". Only the name is made; nothing is created.
std::string hidden_name_beside(const std::string& target, const char* suffix);

}  // namespace output_commit
