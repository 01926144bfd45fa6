// Puts right what interrupted jobs left beside the targets a job names, before it commits there.
//
// A record ".X.<tag>.commit" in the folder that no running job holds, owned by the caller, that
// parses and names one of the targets belongs to an interrupted set. Where every member's new file
// is in place the set was finished; otherwise each target is given back its old file (its backup
// renamed over it, or our new file removed where there was none), so the set is all old. A target
// holding neither its old nor its new file was changed by someone since and is left as it is. The
// set's temporaries and backups then go, and last its record copies (one in each folder the set
// touched; a folder without the same copy is not changed). Running again after a crash during
// recovery finishes it.
// Then temporaries of the named targets that no running job holds go (with what a set nested in
// their job, whose targets they were, left beside them), and backups of the named targets that no
// record names, once their target exists (a backup is made before its set's record and removed
// before it, so one without a record was never needed). A torn record of a named target (a crash
// while it was written, before any rename) goes too. A record this job cannot read keeps every
// backup in its folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "folder.h"

namespace output_commit {

// Gives the folder a set needs besides the one being tidied, with its commit lock held; nullptr
// when it is not that folder any more, or when its lock is busy (busy is then set).
using OtherFolder = std::function<Folder*(const std::string& path, FileId id, bool& busy)>;

// Tidies `folder` (whose commit lock the caller holds) beside the targets named `names`. False when
// a set needs a folder whose lock another job holds: the caller lets go of its locks, takes them
// again in order with that folder's, and calls again.
bool recover_beside(Folder& folder, const std::vector<std::string>& names, const OtherFolder& other_folder);

}  // namespace output_commit
