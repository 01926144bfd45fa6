// Output and backup paths of one Join pair.
#pragma once

#include "batch/batch_snapshot.h"

enum class JoinSide { None, Left, Right };

struct JoinNames {
    QString leftFolder;  // parent folder of the left file, with "/"
    QString rightFolder;
    QString outputFolder;
    QString outputPath;
    QString backupPath;                    // empty unless the output takes an input's name and a file is there
    JoinSide namedInput = JoinSide::None;  // the input whose name the output takes
};

// The name both files share: the common stem when a channel marker ends either base, the base when
// both are equal, else "left+right". Bases are cut to 120 characters first.
QString combinedJoinName(const QString& leftBase, const QString& rightBase);

// Derives the names; `exists` tells whether a file is at a path (the backup depends on it).
JoinNames joinOutputNames(const QString& leftPath, const QString& rightPath, const JoinOptions& options,
                          bool (*exists)(const QString&));
