// Puts right what interrupted jobs left in a folder. A job calls it with the folder's commit lock
// held (folder.h) before it makes a temporary there or commits a set there, so every backup and
// record it finds belongs to a job that is gone: a running job's exist only while it holds that
// lock.
//
// First every record ".X.<tag>.commit" of the caller's that parses is the record of an interrupted
// set, which is made whole: where every member's new file is in place the set was finished;
// otherwise each target is given back its old file (its backup renamed over it, or the new file
// removed where there was none), so the set is all old. A target holding neither its old nor its
// new file was changed by someone since and is left as it is. The set's temporaries and backups
// then go, and last its record copies (one in each folder the set touched; a folder without the
// same copy is not changed). Running again after a crash during recovery finishes it. A torn
// record (a crash while it was written, before any rename) goes; a record this job cannot read
// (another user's, another version's) keeps every backup in the folder.
// Then every temporary of this layer's shape that no running job holds goes, and every backup no
// record names once its target stands (a backup is made before its set's record and removed before
// it, so one without a record was never needed; a backup of a temporary never kept a user's file).
// Nothing else is ever removed.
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
