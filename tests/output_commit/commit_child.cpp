// The commit layer in a process of its own, for tests that kill it, trace it or run several at once.
//   commit_child [--ignore SIG] [--handle SIG] [--copy-first LIB | --copy-last LIB] hold TARGET...
//       adds the targets and writes to each temporary file (with --copy-first or --copy-last, that
//       target through a second copy of the layer in the shared library LIB, before or after the
//       others), prints "ready" and waits for its standard input to end
//   commit_child recover TARGET...    adds the targets, which puts right what was left beside
//                                     them, and removes its temporary files again
//   commit_child commit TEXT TARGET...  writes "TEXT <index>" to each target as one set
// --ignore ignores a signal; --handle installs a handler of the host's own for it, which exits
// with status 7. Exits 0 when the command did what it says.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "output_commit/output_set.h"

namespace {

int signal_named(const std::string& name) {
    return name == "INT" ? SIGINT : name == "TERM" ? SIGTERM : name == "HUP" ? SIGHUP : 0;
}

void host_handler(int) { ::_exit(7); }

bool write_text(int fd, const std::string& text) {
    const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && done;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string copy_library;
    bool copy_first = false;
    while (args.size() >= 2 && args[0].starts_with("--")) {
        if (args[0] == "--ignore") ::signal(signal_named(args[1]), SIG_IGN);
        if (args[0] == "--handle") ::signal(signal_named(args[1]), host_handler);
        if (args[0] == "--copy-first" || args[0] == "--copy-last") copy_library = args[1];
        copy_first = copy_first || args[0] == "--copy-first";
        args.erase(args.begin(), args.begin() + 2);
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
    using HoldFunction = int (*)(const char*);
    HoldFunction hold_in_copy = nullptr;
    if (!copy_library.empty()) {
        void* second_copy = ::dlopen(copy_library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (second_copy) hold_in_copy = reinterpret_cast<HoldFunction>(::dlsym(second_copy, "hold_in_second_copy"));
        if (!hold_in_copy || args.empty()) return std::fprintf(stderr, "no second copy: %s\n", ::dlerror()), 1;
    }
    std::string in_copy;
    if (hold_in_copy) {
        in_copy = copy_first ? args.front() : args.back();
        args.erase(copy_first ? args.begin() : args.end() - 1);
    }
    if (hold_in_copy && copy_first && hold_in_copy(in_copy.c_str()) != 0) return 1;
    for (const std::string& target : args) {
        const int index = set.add(target);
        if (index < 0 || !write_text(set.take_fd(static_cast<std::size_t>(index)), "unfinished"))
            return std::fprintf(stderr, "%s\n", set.error().c_str()), 1;
    }
    if (hold_in_copy && !copy_first && hold_in_copy(in_copy.c_str()) != 0) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    return 0;
}
