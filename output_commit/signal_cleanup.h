// Removes the live temporary files of this copy of the commit layer when the process is ended by
// SIGINT, SIGTERM or SIGHUP, then lets the signal end the process as it would have.
//
// The layer is a static library linked into several shared libraries and the program, each copy
// with a registry of its own. The first time a copy enrols a temporary, it installs a handler for
// each of those signals whose disposition is then the default or another copy's handler (told by
// a mark no one else sets: the three signals and SIGRTMAX-2..SIGRTMAX in the handler's mask); an
// ignored signal and a host's own handler are left alone. The handler unlinks this copy's
// temporaries and hands the signal on to the disposition it replaced, so every copy's run in turn
// and the last one restores the default and raises the signal again. A copy that installed a
// handler is never unloaded. The registry is lock-free and the handler makes only
// async-signal-safe calls; a forked child does not remove its parent's files.
#pragma once

#include <string>

namespace output_commit::signal_cleanup {

// Records a live temporary file, `name` in the folder held open as folder_fd (which must stay open
// until it is withdrawn). Returns its slot, or -1 when it could not be recorded.
int enrol(int folder_fd, const std::string& name);
// The file is gone or is no longer a temporary one.
void withdraw(int slot);

}  // namespace output_commit::signal_cleanup
