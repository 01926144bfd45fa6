// The process's one registry of live temporary files, and its one set of handlers that remove
// them when SIGINT, SIGTERM or SIGHUP ends the process.
//
// The layer is one shared library, loaded once however many of the libraries and the program use
// it, so every set of the process enrols here. Before the first temporary is made, a handler is
// installed for each of the three signals whose disposition is then the default; an ignored signal
// and a host's own handler are left alone (what a host's handler leaves, the next job's tidy
// removes). A temporary is reserved here, made and marked made while the three signals are held
// back on the making thread (SignalsHeld); a handler that runs on another thread meanwhile waits
// for that step to end. So "made" and "registered for removal" are one step as the handlers see
// it. The handler removes only this process's files (a forked child's signal leaves its parent's
// alone), makes only async-signal-safe calls, then lets the signal end the process as it would
// have. The library is never unloaded (linked with -z nodelete): the handler outlives every signal.
//
// The registry also keeps a live temporary marked live for other jobs when a set of this process
// renames a file of its own over it (the program hands its staging file to a library as the
// output): the renamed file's lock is handed over to the temporary's entry (folder.h tells how
// the locks mark files live).
#pragma once

#include <csignal>
#include <string>

#include "output_commit/file_id.h"

namespace output_commit::live_temporaries {

// Holds SIGINT, SIGTERM and SIGHUP back on this thread while it lives (they are delivered once it
// ends), and installs the handlers the first time.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_{};
};

// Reserves the entry of `name` in the folder held open as folder_fd (which stays open until the
// entry is withdrawn), before the file is made. Returns the entry, or -1 when none could be had.
int reserve(int folder_fd, FileId folder, const std::string& name);
// The file exists: a signal removes it from now on.
void made(int entry);
// The file is gone, renamed, or was never made; a lock handed over to the entry is let go.
void withdraw(int entry);
// A set of this process renamed a file over `name` in `folder`: when that name is one of this
// process's live temporaries, a duplicate of lock_fd (the descriptor that holds the renamed file's
// lock) keeps it marked live until it is withdrawn.
void hand_over(FileId folder, const std::string& name, int lock_fd);
// True when `name` in `folder` is a live temporary of this process.
bool is_live(FileId folder, const std::string& name);

}  // namespace output_commit::live_temporaries
