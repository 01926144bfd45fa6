/*
 * Thin wrappers that pass paths as UTF-8 to stat and to the commit layer.
 */
#include "common/file_identity.h"

#include "output_commit/output_set.h"
#include <sys/stat.h>

bool fileExistsAt(const QString& path) {
    struct stat info {};
    // An empty path, a failed stat or a folder gives false; stat follows symlinks.
    return !path.isEmpty() && ::stat(path.toUtf8().constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool sameFile(const QString& a, const QString& b) {
    return output_commit::same_file(a.toUtf8().toStdString(), b.toUtf8().toStdString());
}
