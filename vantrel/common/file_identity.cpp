#include "common/file_identity.h"

#include <sys/stat.h>

namespace {
bool statPath(const QString& path, struct stat& info) {
    return !path.isEmpty() && ::stat(path.toUtf8().constData(), &info) == 0;
}
}  // namespace

bool fileExistsAt(const QString& path) {
    struct stat info {};
    return statPath(path, info) && !S_ISDIR(info.st_mode);
}

bool sameFile(const QString& a, const QString& b) {
    struct stat ia {
    }, ib{};
    return statPath(a, ia) && statPath(b, ib) && ia.st_dev == ib.st_dev && ia.st_ino == ib.st_ino;
}
