// A seam for tests: makes the commit layer's own file-system calls fail on request, so that every
// failure path (a rename halfway through a set, a link that cannot be kept, a close) can be shown
// to leave the targets as they were. Never used outside tests.
#pragma once

namespace output_commit::testing {

enum class Call { create, link, rename, close };

// The nth call (counting from 1) of that kind from now on fails with errno err; 0 clears.
void fail_call(Call call, int nth, int err);
void clear_faults();

}  // namespace output_commit::testing
