// The job a Split or Join batch runs: the tab it comes from and that tab's options, copied from the
// page before the batch starts. The results window is modal, so nothing changes underneath, and the
// batch needs no window to run.
#pragma once

#include "common/page_jobs.h"

enum class BatchKind { None, Split, Join };

struct BatchSnapshot {
    BatchKind kind = BatchKind::None;
    SplitOptions split;
    JoinOptions join;
};
