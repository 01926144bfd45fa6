// The Split batch: every checked row of the Split list becomes a left and a right mono file.
#pragma once

#include "batch/batch_run.h"

BatchOutcome runSplitBatch(const SplitOptions& options, BatchHost& host, OverwritePrompt& prompt,
                           const BatchClock& clock);

// The two output paths of one row.
struct SplitNames {
    QString left;   // receives the left channel
    QString right;  // receives the right channel
};

// Names before the swap: <folder><base><separator><l|L>.<ext> and the same with r/R. The output
// folder is the row's folder, or the target folder when one is chosen.
SplitNames splitOutputNames(const SplitRow& row, const SplitOptions& options);
// The swap exchanges the two names, so the left channel goes to the file with the right letter.
SplitNames applySwap(const SplitNames& names, bool swap);
