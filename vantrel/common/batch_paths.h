// Path pieces the batches build names from. Paths use "/" and are compared exactly.
#pragma once

#include <QString>

namespace batch_paths {

// The text with a trailing "/" unless it already has one (an empty text gives "/").
QString withSeparator(const QString& folder);
// The last path component.
QString fileName(const QString& path);
// The file name up to its last dot (the whole name when it has none).
QString baseName(const QString& path);
// The part after the last dot of the file name, letter case kept; empty when there is no dot.
QString extension(const QString& path);
// The parent folder with a trailing "/".
QString parentFolder(const QString& path);
// True when the extension is "wav" in any letter case.
bool isWavExtension(const QString& extension);

}  // namespace batch_paths
