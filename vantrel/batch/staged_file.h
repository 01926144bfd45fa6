// A file written under a hidden temporary name in the target's folder and moved over the target only
// once it is complete, so a failed job leaves an existing target as it was. The temporary file is
// removed on every path that does not commit it.
#pragma once

#include <QString>

class StagedFile {
public:
    // Reserves a fresh short temporary name beside `target` that keeps its extension (writers choose
    // the container from it). Check valid() before use.
    explicit StagedFile(QString target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool valid() const { return !staging_.isEmpty(); }
    const QString& stagingPath() const { return staging_; }
    const QString& target() const { return target_; }
    // Renames the staged file over the target; false on failure (the destructor then removes it).
    bool commit();

private:
    QString target_;
    QString staging_;
    bool committed_ = false;
};
