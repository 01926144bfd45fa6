// The backup of a file a set replaces, kept beside it until the whole set stands: a hard link
// where the file system allows one, otherwise a copy (a reflink, a copy_file_range copy, or read
// and written), synced, made under a temporary's name and renamed in whole. The replaced file
// itself never leaves its name.
#pragma once

#include <string>

#include "folder.h"

namespace output_commit {

// Keeps the file `name` of folder under `backup_name`. False with errno set when no backup could be
// made; nothing is then left under backup_name (a copy whose removal failed too is left under a
// temporary's name, which the next job's tidy removes).
bool make_backup(const Folder& folder, const std::string& name, const std::string& backup_name);

}  // namespace output_commit
