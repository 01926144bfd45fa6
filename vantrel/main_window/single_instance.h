// One running instance per user: a lock file in the user's runtime (or temporary) folder.
// A lock left by a process that no longer runs is taken over.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

class SingleInstance {
public:
    SingleInstance();
    // False when another instance holds the lock; true when this process now holds it, or when no
    // lock can be made at all.
    bool acquire();

    static QString lockFilePath();
    // The message the second instance shows before it ends.
    static QString alreadyRunningMessage();

private:
    std::unique_ptr<QLockFile> lock_;
};
