// Puts right what interrupted jobs left in a folder. A job calls it with the folder's commit lock
// held (folder.h) before it makes a temporary there or commits a set there, so every backup and
// record it finds belongs to a job that is gone: a running job's exist only while it holds that
// lock. A backup is the last copy of a user's old file, and it goes only when its target holds that
// same file again (the same inode, or the same bytes), or when a record whose checksum holds shows
// its whole set finished; an old file that cannot be put back is never deleted.
//
// First every record ".X.<tag>.commit" of the caller's is the record of an interrupted set:
// - Whole, and naming this folder: where every member's new file is in place the set was finished
//   and its backups go; otherwise each target holding its new file is given back its old one (its
//   backup renamed over it, or the new file removed where there was none), so the set is all old.
//   Files are known by inode, size and modification time. Running again after a crash during
//   recovery finishes it: the record (one copy in each folder the set touched; a folder without the
//   same copy is not changed) goes last.
// - Whole, but this folder was moved to another file system since (no member names this folder,
//   the copy's name is that of a folder found nowhere any more): the same, with files known by size
//   and modification time only, which such a move keeps.
// - Damaged or torn (its checksum fails: a byte changed or the end lost after it was written, or a
//   crash while it was written, before any rename): the members read whole before the damage only
//   put old files back where every identity they name still matches; it never removes a backup
//   itself. With no member left to read, it goes. Either way its backups are left to the tidy below.
// - Not readable (another user's, another version's, not a record): every backup in the folder stays
//   hidden as it is.
// Then the tidy. Every temporary of this layer's shape that no running job holds goes. Every backup
// no record still names goes when its target holds the same file (a backup is made before its set's
// record, so one without a record was never needed, and a backup of a temporary never kept a user's
// file); any other (a target changed since, by someone else or by a set that could not be made
// whole, or gone) is given back, visible, beside its target as "<base>.orig.<ext>" (the first free of
// "<base>.orig-2.<ext>" and on where that is taken), a name no later job touches.
// What a user finds after a crash and the next job, then:
// - the targets all old or all new, no hidden file left, when nothing else changed them since;
// - a target someone changed since (touched, saved again, replaced) as they left it, and its old file
//   as "<base>.orig.<ext>" beside it; the rest of the set put back to old where it was new;
// - a target whose record was damaged where it named that target: its new file, and the old one
//   beside it as "<base>.orig.<ext>".
// Only regular files of this layer's exact name shapes are ever removed or renamed.
#pragma once

#include <functional>
#include <string>

#include "folder.h"

namespace output_commit {

// Gives the folder a set needs besides the one being tidied, with its commit lock held; nullptr
// when it is not that folder any more, or when its lock is busy (busy is then set).
using OtherFolder = std::function<Folder*(const std::string& path, FileId id, bool& busy)>;

// Tidies `folder`, whose commit lock the caller holds. False when a set needs a folder whose lock
// another job holds: the caller lets go of its locks, takes them again in order with that folder's,
// and calls again.
bool recover_folder(Folder& folder, const OtherFolder& other_folder);

}  // namespace output_commit
