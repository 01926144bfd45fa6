// Running a Split or Join batch against a host, an overwrite prompt and a clock.
#pragma once

#include "batch/batch_clock.h"
#include "batch/batch_host.h"
#include "batch/batch_snapshot.h"
#include "batch/overwrite_prompt.h"

#include <QStringList>

struct BatchOutcome {
    // Folders of the items that succeeded (each with "/", no duplicate, exact comparison): the
    // folders Explore opens.
    QStringList newFolders;
};

BatchOutcome runSplitBatch(const SplitOptions& options, BatchHost& host, OverwritePrompt& prompt,
                           const BatchClock& clock);
BatchOutcome runJoinBatch(const JoinOptions& options, BatchHost& host, OverwritePrompt& prompt,
                          const BatchClock& clock);
// Runs the batch the snapshot asks for; BatchKind::None runs nothing.
BatchOutcome runBatch(const BatchSnapshot& snapshot, BatchHost& host, OverwritePrompt& prompt, const BatchClock& clock);

// Adds a folder unless the list holds exactly that text already.
void recordNewFolder(QStringList& folders, const QString& folder);
