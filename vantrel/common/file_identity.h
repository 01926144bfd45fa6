// Whether a file is at a path, and whether two paths name the same file.
#pragma once

#include <QString>

// True when a file (not a folder) is at the path.
bool fileExistsAt(const QString& path);
// The commit layer's output_commit::same_file on the paths' UTF-8 bytes: the same device and
// inode, or, where a file does not exist yet, the same path once links are followed.
bool sameFile(const QString& a, const QString& b);
