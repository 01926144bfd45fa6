// The outputs of one batch item, each written under a short hidden temporary name beside its target
// and put in place together once every one is complete, so a failed item leaves every existing
// target as it was. The temporary files are removed on every path that does not commit them.
//
// The library is handed a temporary's path as its output. The process has one commit layer, shared
// with the library: the library's set writes beside that temporary and renames its finished file
// over it, and the file stays this set's live temporary (its lock and its removal on a signal carry
// over), which this set's commit puts in place with the rest.
#pragma once

#include <QString>
#include <QStringList>
#include "output_commit/output_set.h"

class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Reserves the temporary file of `target`, keeping the target's extension (the writer chooses
    // the container from it). False when the target is refused (a folder, a file the user may not
    // write, a second name for an earlier output); nothing is then added.
    bool add(const QString& target);
    // The same, then copies the file at `source` into the temporary file, with its permissions.
    // False when the target is refused or the copy is not whole (its temporary then goes at the
    // commit or when this set is destroyed); a copy whose close fails fails the commit.
    bool addCopyOf(const QString& target, const QString& source);
    int size() const { return static_cast<int>(staging_.size()); }
    const QString& stagingPath(int i) const { return staging_[i]; }
    // Puts every output in place, or none; false on failure (the temporary files are then gone).
    bool commit();
    // Why the last add or commit failed.
    QString error() const { return QString::fromStdString(set_.error()); }

private:
    // The new member's index, or -1; its temporary file's descriptor stays with the set, which
    // closes it at the commit.
    int reserve(const QString& target);

    output_commit::OutputSet set_;
    QStringList staging_;
};
