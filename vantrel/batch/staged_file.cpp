/*
 * Wraps output_commit::OutputSet for Qt paths. reserve adds a target to the set and records its
 * temporary path for stagingPath, while the set keeps the descriptor until commit.
 */
#include "batch/staged_file.h"

#include "common/batch_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "output_commit/file_io.h"

int StagedFiles::reserve(const QString& target) {
    const QString ext = batch_paths::extension(target);
    // The suffix keeps the target's extension after "part" (out.wav gives part.wav), and a name
    // with no extension gets plain "part".
    const QByteArray suffix = ext.isEmpty() ? QByteArrayLiteral("part") : "part." + ext.toUtf8();
    const int index = set_.add(target.toUtf8().toStdString(), suffix.constData());
    if (index >= 0) staging_.append(QString::fromStdString(set_.temporary_path(static_cast<std::size_t>(index))));
    return index;
}

bool StagedFiles::add(const QString& target) { return reserve(target) >= 0; }

bool StagedFiles::addCopyOf(const QString& target, const QString& source) {
    const int index = reserve(target);
    if (index < 0) return false;
    const int to = set_.fd(static_cast<std::size_t>(index));
    // O_NONBLOCK keeps the open from blocking on a FIFO or device, and fstat then rejects anything
    // that is not a regular file.
    const int from = ::open(source.toUtf8().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    const bool copied = from >= 0 && ::fstat(from, &status) == 0 && S_ISREG(status.st_mode) &&
                        output_commit::copy_file(from, to) && ::fchmod(to, status.st_mode & 07777) == 0;
    if (from >= 0) ::close(from);
    return copied;
}

bool StagedFiles::commit() { return set_.commit(); }
