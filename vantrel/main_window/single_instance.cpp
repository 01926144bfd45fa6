#include "main_window/single_instance.h"

#include "common/shared_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <unistd.h>

SingleInstance::SingleInstance() : lock_(std::make_unique<QLockFile>(lockFilePath())) {
    // Only a lock whose process has gone is stale, however long the first instance runs.
    lock_->setStaleLockTime(0);
}

bool SingleInstance::acquire() {
    if (lock_->tryLock(0)) return true;
    // Only a lock held by another instance stops the program; a folder where no lock can be made
    // must not keep the user from working.
    return lock_->error() != QLockFile::LockFailedError;
}

QString SingleInstance::lockFilePath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("vantrel-%1.lock").arg(getuid()));
}

QString SingleInstance::alreadyRunningMessage() {
    return QCoreApplication::translate(
               "SingleInstance",
               "%1 is Already Active.  Cannot Run More than One Instance of the Program Simultaneously.")
        .arg(vantrel::kApplicationTitle);
}
