// A seam for tests: makes the commit layer's own file-system calls fail on request, so that every
// failure path (a rename halfway through a set, an undo that fails too, a link that is refused, a
// sync or a close) can be shown to leave the targets as they were. Never used outside tests.
#pragma once

namespace output_commit::testing {

// sync is every fdatasync of a file (temporaries first, in member order; then backups, records).
enum class Call { create, link, rename, close, unlink, sync };

// The nth call (counting from 1) of that kind from now on fails with errno err, and so do the
// `times - 1` calls of that kind after it; nth 0 clears.
void fail_call(Call call, int nth, int err, int times = 1);
void clear_faults();

}  // namespace output_commit::testing
