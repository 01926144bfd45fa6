// A talvorn processing context that is always ended, also on early returns, started and ended
// through the program's run-time binding of the library.
#pragma once

#include <talvorn/context_guard.h>

#include "common/library_binding.h"

struct BoundTalvornCalls {
    static int start(int& handle) { return talvorn_binding::start(handle); }
    static int end(int& handle) { return talvorn_binding::end(handle); }
};

using TalvornContext = talvorn::ContextGuard<BoundTalvornCalls>;
