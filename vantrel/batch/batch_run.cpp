#include "batch/batch_run.h"

BatchOutcome runBatch(const BatchSnapshot& snapshot, BatchHost& host, OverwritePrompt& prompt,
                      const BatchClock& clock) {
    switch (snapshot.kind) {
        case BatchKind::Split:
            return runSplitBatch(snapshot.split, host, prompt, clock);
        case BatchKind::Join:
            return runJoinBatch(snapshot.join, host, prompt, clock);
        case BatchKind::None:
            break;
    }
    return {};
}

void recordNewFolder(QStringList& folders, const QString& folder) {
    if (!folders.contains(folder, Qt::CaseSensitive)) folders.append(folder);
}
