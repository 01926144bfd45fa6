// The commit layer in a process of its own, for tests that kill it, trace it or run several at once.
//   commit_child [options] hold TARGET...   adds the targets and writes to each temporary file, prints
//                                           "ready" and waits for its standard input to end
//   commit_child [options] recover TARGET...  adds the targets, which puts right what was left in
//                                           their folders, and removes its temporary files again
//   commit_child [options] commit TEXT TARGET...  writes "TEXT <index>" to each target as one set
// Options:
//   --ignore SIG      ignores a signal; --handle SIG installs a handler of the host's own for it,
//                     which exits with status 7
//   --pause-after CALL N  right after the Nth call of that kind (fault_injection.h's names), prints
//                     "ready" and waits for its standard input to end before it goes on
//   --raise-after CALL N SIG  raises the signal right after the Nth call of that kind
//   --fork-signal SIG  (hold) once the temporaries are made, a forked child raises the signal and
//                     ends by it before "ready"
// Exits 0 when the command did what it says.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "output_commit/fault_injection.h"
#include "output_commit/output_set.h"

namespace {

namespace faults = output_commit::testing;

int signal_named(const std::string& name) {
    return name == "INT" ? SIGINT : name == "TERM" ? SIGTERM : name == "HUP" ? SIGHUP : 0;
}

bool call_named(const std::string& name, faults::Call& call) {
    using faults::Call;
    const std::pair<const char*, Call> calls[] = {
        {"create", Call::create},           {"link", Call::link},
        {"rename", Call::rename},           {"close", Call::close},
        {"unlink", Call::unlink},           {"sync", Call::sync},
        {"folder_sync", Call::folder_sync}, {"write", Call::write},
        {"copy_range", Call::copy_range},
    };
    for (const auto& [text, value] : calls)
        if (name == text) {
            call = value;
            return true;
        }
    return false;
}

void host_handler(int) { ::_exit(7); }

bool write_text(int fd, const std::string& text) {
    const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && done;
}

void say_ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

void wait_for_end_of_input() {
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int fork_signal = 0;
    while (!args.empty() && args[0].starts_with("--")) {
        const std::string option = args[0];
        faults::Call call{};
        if ((option == "--ignore" || option == "--handle" || option == "--fork-signal") && args.size() >= 2) {
            const int signal = signal_named(args[1]);
            if (option == "--ignore") ::signal(signal, SIG_IGN);
            if (option == "--handle") ::signal(signal, host_handler);
            if (option == "--fork-signal") fork_signal = signal;
            args.erase(args.begin(), args.begin() + 2);
        } else if (option == "--pause-after" && args.size() >= 3 && call_named(args[1], call)) {
            faults::after_call(call, std::stoi(args[2]), [] {
                say_ready();
                wait_for_end_of_input();
            });
            args.erase(args.begin(), args.begin() + 3);
        } else if (option == "--raise-after" && args.size() >= 4 && call_named(args[1], call)) {
            const int signal = signal_named(args[3]);
            faults::after_call(call, std::stoi(args[2]), [signal] { ::raise(signal); });
            args.erase(args.begin(), args.begin() + 4);
        } else {
            return 2;
        }
    }
    if (args.empty()) return 2;
    const std::string command = args[0];
    args.erase(args.begin());

    output_commit::OutputSet set;
    if (command == "commit") {
        if (args.empty()) return 2;
        const std::string text = args[0];
        for (std::size_t k = 1; k < args.size(); ++k) {
            const int index = set.add(args[k]);
            if (index < 0 ||
                !write_text(set.take_fd(static_cast<std::size_t>(index)), text + " " + std::to_string(k - 1)))
                return std::fprintf(stderr, "%s\n", set.error().c_str()), 1;
        }
        if (!set.commit()) return std::fprintf(stderr, "%s\n", set.error().c_str()), 1;
        return 0;
    }
    if (command == "recover") {
        for (const std::string& target : args)
            if (set.add(target) < 0) return std::fprintf(stderr, "%s\n", set.error().c_str()), 1;
        return 0;
    }
    if (command != "hold") return 2;
    for (const std::string& target : args) {
        const int index = set.add(target);
        if (index < 0 || !write_text(set.take_fd(static_cast<std::size_t>(index)), "unfinished"))
            return std::fprintf(stderr, "%s\n", set.error().c_str()), 1;
    }
    if (fork_signal != 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::raise(fork_signal);
            ::_exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) ||
            WTERMSIG(status) != fork_signal)
            return std::fprintf(stderr, "the forked child did not end by the signal\n"), 1;
    }
    say_ready();
    wait_for_end_of_input();
    return 0;
}
