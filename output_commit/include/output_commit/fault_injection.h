// A seam for tests: makes the commit layer's file-system calls fail on request, so that every
// failure path (a rename halfway through a set, an undo that fails too, a link that is refused, a
// sync or a close) can be shown to leave the targets as they were; counts and traces them, and runs
// a test's own step right after one of them (a signal, a file that changes under a copy). Every
// call of the layer that changes a file or a folder goes through it, and so does every write of
// write_all and copy_file (file_io.h), and every take and release of a folder's commit lock. Never
// used outside tests: only the tests' build of the layer (output_commit_testing) exports it.
#pragma once

#include <functional>
#include <vector>

namespace output_commit::testing {

// sync is every fdatasync of a file (temporaries first, in member order; then backups, records);
// folder_sync every fsync of a folder. write is write and pwrite; copy_range copy_file_range;
// clone the FICLONE ioctl; chown, chmod and times set a file's owner, mode and times; lock and unlock
// take and let go of a folder's commit lock.
enum class Call {
    create,
    link,
    rename,
    close,
    unlink,
    sync,
    folder_sync,
    write,
    copy_range,
    clone,
    chown,
    chmod,
    times,
    lock,
    unlock,
};

// The nth call (counting from 1) of that kind from now on fails with errno err, and so do the
// `times - 1` calls of that kind after it; nth 0 clears.
void fail_call(Call call, int nth, int err, int times = 1);
// Runs `step` right after the nth call of that kind from now on has returned (failed or not).
void after_call(Call call, int nth, std::function<void()> step);
// Calls of that kind made since the last clear_faults().
int calls_made(Call call);
// Every call made since the last clear_faults(), in order, while tracing is on.
void trace_calls(bool on);
std::vector<Call> traced_calls();
// Clears faults, steps, counts and the trace.
void clear_faults();

}  // namespace output_commit::testing
