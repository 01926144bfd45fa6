#include "batch/staged_file.h"

#include "batch/batch_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

QString randomTag() {
    static std::mt19937_64 generator{std::random_device{}()};
    return QString::number(generator() & 0xffffffffffULL, 36);
}

}  // namespace

StagedFile::StagedFile(QString target) : target_(std::move(target)) {
    const QString ext = batch_paths::extension(target_);
    // The temporary name does not grow with the target's: a target name near the longest a folder
    // entry may have must still find room for it (and for the writer's own temporary beside it).
    const QString stem = batch_paths::parentFolder(target_) + QStringLiteral(".partial-");
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString candidate = stem + randomTag() + (ext.isEmpty() ? QString() : u'.' + ext);
        // O_EXCL makes the name ours; the mode is what a plain new file would get.
        const int fd = ::open(candidate.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // A replaced file keeps its permissions.
            struct stat existing {};
            if (::stat(target_.toUtf8().constData(), &existing) == 0 && S_ISREG(existing.st_mode))
                ::fchmod(fd, existing.st_mode & 07777);
            ::close(fd);
            staging_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST) return;
    }
}

StagedFile::~StagedFile() {
    if (valid() && !committed_) ::unlink(staging_.toUtf8().constData());
}

bool StagedFile::commit() {
    if (!valid() || committed_) return false;
    if (std::rename(staging_.toUtf8().constData(), target_.toUtf8().constData()) != 0) return false;
    committed_ = true;
    return true;
}
