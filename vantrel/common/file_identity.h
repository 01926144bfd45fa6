// Whether two paths name the same file (same device and inode), whatever links lead to it.
#pragma once

#include <QString>

// True when a file (not a folder) is at the path.
bool fileExistsAt(const QString& path);
// True when both paths exist and name the same file.
bool sameFile(const QString& a, const QString& b);
