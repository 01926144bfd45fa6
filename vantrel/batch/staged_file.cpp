#include "batch/staged_file.h"

#include "common/batch_paths.h"

#include <unistd.h>

bool StagedFiles::add(const QString& target) {
    const QString ext = batch_paths::extension(target);
    const QByteArray suffix = ext.isEmpty() ? QByteArrayLiteral("part") : "part." + ext.toUtf8();
    const int index = set_.add(target.toUtf8().toStdString(), suffix.constData());
    if (index < 0) return false;
    // The writer opens the temporary by its name; the empty file only reserves that name.
    ::close(set_.take_fd(static_cast<std::size_t>(index)));
    staging_.append(QString::fromStdString(set_.temporary_path(static_cast<std::size_t>(index))));
    return true;
}

bool StagedFiles::commit() { return set_.commit(); }
