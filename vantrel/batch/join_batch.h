// The Join batch: row i of the left list and row i of the right list become one stereo file.
#pragma once

#include "batch/batch_run.h"
#include "common/talvorn_probe.h"

BatchOutcome runJoinBatch(const JoinOptions& options, BatchHost& host, OverwritePrompt& prompt,
                          const BatchClock& clock);

enum class JoinSide { None, Left, Right };

// Output and backup paths of one pair.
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

// The result text of the first of the six checks a pair fails, in their fixed order, or an empty
// text when the pair may be joined. Data sizes compare whole (dataSize), not by the probe's 32-bit
// data_length.
QString joinPairMismatch(const ProbeRecord& left, const ProbeRecord& right);
