// Runs the commit layer's child program (commit_child.cpp) for tests: to the end, or held while it
// keeps temporary files, to be killed or let go.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_wait.h"

namespace commit_test {

// How a test names the child: its command.
inline std::string child_command(const std::vector<std::string>& args) {
    std::string command = "commit_child";
    for (const auto& arg : args) command += " " + arg;
    return command;
}

// Starts the child and returns its process id (-1 when it could not be started), for a test that
// watches it while it runs; the test waits for it (fixture::wait_for_child).
inline pid_t start_child(const std::vector<std::string>& args) {
    // Made before the fork: where other threads run (tests that start several jobs at once), the
    // child may not allocate, as another thread may hold the allocator's lock at the fork.
    std::vector<char*> argv{const_cast<char*>(COMMIT_CHILD)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execv(COMMIT_CHILD, argv.data());
        ::_exit(127);
    }
    return pid;
}

// Runs the child to its end; its exit status, or -1 when it did not exit.
inline int run_child(const std::vector<std::string>& args) {
    const pid_t pid = start_child(args);
    if (pid < 0) return -1;
    const int status = fixture::wait_for_child(pid, child_command(args));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child that holds its temporary files until it is killed or its input ends.
class HeldChild {
public:
    explicit HeldChild(const std::vector<std::string>& args) : command_(child_command(args)) {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        std::vector<char*> argv{const_cast<char*>(COMMIT_CHILD)};  // before the fork, as in start_child
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);  // a hung child is killed with any child it forked (--fork-signal)
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execv(COMMIT_CHILD, argv.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        stdin_ = input[1];
        std::string said;
        try {
            said = fixture::read_from_child(output[0], pid_, command_, true);
        } catch (...) {
            ::close(output[0]);
            ::close(stdin_);
            throw;
        }
        ::close(output[0]);
        ready_ = said == "ready\n";
    }
    ~HeldChild() {
        if (stdin_ >= 0) ::close(stdin_);
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    HeldChild(const HeldChild&) = delete;
    HeldChild& operator=(const HeldChild&) = delete;

    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }
    // Ends its input: it removes its temporary files and exits.
    int let_go() {
        ::close(stdin_);
        stdin_ = -1;
        return wait();
    }
    // The wait status.
    int wait() {
        waited_ = true;
        return fixture::wait_for_child(pid_, command_);
    }

private:
    std::string command_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    bool ready_ = false;
    bool waited_ = false;
};

}  // namespace commit_test
