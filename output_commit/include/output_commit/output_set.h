// The outputs of one job, written beside their targets and put in place together or not at all,
// whole across a crash or a power cut at any instant. The layer is one shared library per process
// (liboutput_commit.so), whichever of the libraries and the program load it.
//
// Invariants
//  1. At every instant each target holds its old file or its whole new one, and a set ends all old
//     or all new: by its own commit or undo, or by the recovery of the next job in its folder (a
//     set of staging files, below, leaves them to their owner).
//  2. Every output is written under a hidden temporary name in its target's folder,
//     ".NAME.<random>.part" (the rename stays on one file system). From the instant it is made
//     until it is renamed or removed, the temporary is locked by its set (a running job's is never
//     taken for a left-over) and registered for removal by SIGINT, SIGTERM and SIGHUP: the signals
//     are held back while it is made and registered, so no signal finds it made but unregistered.
//  3. One job at a time makes a temporary, commits or tidies in a folder: the folder's commit lock.
//     Backups and records exist only while their set holds it, except after a failed undo, when
//     they stay for the next job's recovery.
//  4. Before the first rename of a set of several members, every new file's data is synced, and
//     every backup and record is synced with its folder. A single member's rename needs neither,
//     and neither does a set of staging files (below).
//  5. A backup (the last copy of a user's file) is removed only once its set stands or its old
//     file is back under its name; one whose old file cannot be put back is given back, visible,
//     beside its target (recovery.h). A backup is whole from the instant it has its name (a copy is
//     made under a temporary's name and renamed in), and never outlives its set's record: where a
//     backup cannot be removed, the record stays for the next job.
//  6. Nothing at a target changes before commit(); nothing but this layer's own hidden files, of
//     its exact name shapes, is ever removed.
//
// A member's states, and what moves it (every other step keeps it where it is):
//   add()            -> writing    the temporary is made, locked and registered; the caller writes it
//   close_writers()  writing -> closed     every descriptor to it is closed, each close checked
//   sync_new_files() closed -> synced      the replaced file's owner, group and mode copied, data synced
//   put_in_place()   synced -> renamed     the temporary renamed over the target; the old file, if
//                                          any, is kept under a backup name (keep_old_files())
//   finish()         renamed -> committed  the set stands; backups and records removed
//   undo()           renamed -> restored   the target has its old file (or none) back
//                    renamed -> left       it could not be put back: the backup and the record stay,
//                                          and the next job in the folder puts the set back (a
//                                          staging file, which has none, is left to its owner)
//   discard()        writing, closed, synced -> removed   the temporary removed, the target untouched
// commit() runs close_writers, sync_new_files, lock_folders (the commit locks, in a fixed order,
// and the recovery of what interrupted jobs left there: recovery.h), note_old_files,
// keep_old_files, write_records, put_in_place and finish, in that order; the first that fails
// ends it, with discard() (or undo() once something was renamed). error() then says why, and
// where an old file is kept or a new one left. A commit lock that cannot be taken ends add() or
// commit() too: no set goes on unlocked where the file system has locks. A lock that cannot be let
// go is let go by closing its descriptor, so no job waits for it.
//
// The set's own states, and what moves it:
//   (made)    -> open        add() puts members in it; a failed add() leaves it open, as it was
//   commit()  open -> committed   every member committed
//             open -> failed      a step failed: error() says which and why
//   discard() open -> discarded   every temporary removed (the destructor discards too)
// A committed, failed or discarded set is finished, and stays so: add() gives -1 and commit()
// false, error() saying the set is finished; take_fd() and fd() give -1; discard() again changes
// nothing. A new set is made for more outputs.
//
// Every job, at add() and again in commit(), first makes whole every set an interrupted job left in
// the target's folder and removes the hidden files no running job holds (recovery.h). Where the
// file system has no locks, sets go on without them and nothing is removed.
//
// A target may be a live temporary of another set of this process, a staging file (the program
// hands its staging file to a library as the output): it is replaced like any other target, and
// its owner's lock and signal registration carry over to the file renamed over it
// (live_temporaries.h), so the owner puts the new file in place with the rest of its set. A set
// whose targets are all staging files keeps no backups, writes no record and syncs no folder: they
// are no user's files, their owner removes them whatever becomes of this set (so a failed commit
// leaves them to it), and after a crash they are left-overs that the next job removes.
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

    // Checks target and creates its temporary file. Returns the member's index, or -1 with error()
    // telling why (the text an open would give, such as "Permission denied"). A failed add leaves
    // the members added so far as they were. The temporary name ends in `suffix`; a writer that
    // picks its format from the name's extension passes one that keeps it (e.g. "part.wav").
    int add(const std::string& target, const char* suffix = "part");

    std::size_t size() const { return members_.size(); }
    // Where member i's bytes go until the commit.
    const std::string& temporary_path(std::size_t i) const { return members_[i].temporary; }
    // The file the commit replaces: the target with its symbolic links followed.
    const std::string& final_path(std::size_t i) const { return members_[i].final_path; }
    // The path the caller asked for.
    const std::string& target(std::size_t i) const { return members_[i].target; }
    // The temporary file's descriptor, open for writing. The caller who takes it closes it (and
    // checks that close); a descriptor not taken is closed, checked, by commit().
    int take_fd(std::size_t i);
    // The same descriptor, left to the set: commit() closes it. Both give -1 once it is closed or
    // taken, and once the set is finished.
    int fd(std::size_t i) const { return i < members_.size() ? members_[i].fd : -1; }

    // Puts every member in place, or none. False with error() when anything failed; the targets
    // are then as they were and no temporary file is left.
    bool commit();
    // Removes every temporary file now; the targets stay as they were. The set is finished.
    void discard();

    const std::string& error() const { return error_; }
    // The member error() is about, or -1 when it concerns the whole set.
    int error_member() const { return error_member_; }

private:
    enum class SetState { open, committed, failed, discarded };
    enum class State { writing, closed, synced, renamed, committed, restored, left, removed };

    struct Member {
        State state = State::writing;
        std::string target;
        std::string final_path;
        std::string temporary;
        std::size_t folder = 0;      // in folders_
        std::string name;            // the final file's name in its folder
        std::string temporary_name;  // and the temporary's
        std::string backup_name;     // the replaced file's backup while the set is committed
        int fd = -1;                 // the writer's, until taken
        int own_fd = -1;             // the layer's: opened before any write, holds the temporary's lock
        int registration = -1;       // in live_temporaries
        FileId new_file;             // the temporary's file, once synced
        FileStamp new_stamp;
        std::optional<FileId> old_file;  // the target's file before the commit
        FileStamp old_stamp;
        std::optional<FileId> backup_file;
    };

    bool fail(int member, std::string text);
    // True, with error() saying so, once the set is committed, failed or discarded.
    bool finished();
    std::size_t folder_for(std::unique_ptr<Folder> folder);
    bool make_temporary(Member& member, const char* suffix);
    // Takes the commit locks of these folders and of any other a record there needs, and tidies
    // them; the locks stay held. False, with errno set and no lock held, when a lock could not be
    // taken (`unlocked` is its folder).
    bool lock_and_recover(std::vector<std::size_t> folders, std::size_t& unlocked);
    void unlock_all();

    bool close_writers();
    bool sync_new_files();
    bool lock_folders();
    bool note_old_files();
    bool keep_old_files();
    bool write_records();
    bool put_in_place();
    void finish();
    bool undo(std::size_t renamed_count, int member, int error);
    bool abandon(int member, int error);
    bool sync_temporary(Member& member);
    void sync_renamed_folders() const;
    void remove_backups_and_records();
    // Several renames need backups and a record to be undone after a crash, unless the targets are
    // all staging files (see above).
    bool needs_record() const { return members_.size() > 1 && !staging_only_; }

    std::vector<Member> members_;
    std::vector<std::unique_ptr<Folder>> folders_;
    std::vector<std::pair<std::size_t, std::string>> records_;  // record copies written, by folder
    std::string error_;
    int error_member_ = -1;
    SetState state_ = SetState::open;
    bool keep_for_recovery_ = false;  // an undo failed: backups and records stay
    bool staging_only_ = false;       // every target is another set's live temporary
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

}  // namespace output_commit
