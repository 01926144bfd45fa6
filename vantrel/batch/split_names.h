// The two output paths of one Split row.
#pragma once

#include "batch/batch_snapshot.h"

struct SplitNames {
    QString left;   // receives the left channel
    QString right;  // receives the right channel
};

// Names before the swap: <folder><base><separator><l|L>.<ext> and the same with r/R. The output
// folder is the row's folder, or the target folder when one is chosen.
SplitNames splitOutputNames(const SplitRow& row, const SplitOptions& options);
// The swap exchanges the two names, so the left channel goes to the file with the right letter.
SplitNames applySwap(const SplitNames& names, bool swap);
