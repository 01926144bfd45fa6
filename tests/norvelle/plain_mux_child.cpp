// norvelle_plain_mux [--as-headroom BYTES | --peak-to FILE] MASTER WAV OUT: one vzk_mux_adm call
// in a process of its own, built without sanitizers. Exits with the call's result + 10 (9 for
// MuxFailed).
//   --as-headroom BYTES  first limits the address space to what is mapped plus BYTES.
//   --peak-to FILE       runs the call in a child and writes that child's peak resident memory
//                        (getrusage, KiB) to FILE. A process's peak includes what it had before
//                        it was started with exec, so the test's own large process cannot measure
//                        the muxer directly; this small one forks it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "norvelle/norvelle.h"

namespace {

unsigned long long mapped_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const char* peak_file = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--as-headroom") == 0) {
        const rlim_t limit = mapped_bytes() + std::strtoull(argv[2], nullptr, 10);
        const struct rlimit as { limit, limit };
        if (setrlimit(RLIMIT_AS, &as) != 0) return 3;
        first = 3;
    } else if (argc > 2 && std::strcmp(argv[1], "--peak-to") == 0) {
        peak_file = argv[2];
        first = 3;
    }
    if (argc - first != 3) {
        std::fprintf(stderr, "usage: %s [--as-headroom BYTES | --peak-to FILE] MASTER WAV OUT\n", argv[0]);
        return 2;
    }
    if (!peak_file) return 10 + vzk_mux_adm(argv[first], argv[first + 1], argv[first + 2], MuteNone);

    const pid_t child = fork();
    if (child < 0) return 4;
    if (child == 0) _exit(10 + vzk_mux_adm(argv[first], argv[first + 1], argv[first + 2], MuteNone));
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return 5;
    FILE* out = std::fopen(peak_file, "w");
    if (!out) return 6;
    std::fprintf(out, "%ld\n", usage.ru_maxrss);
    if (std::fclose(out) != 0) return 6;
    return WEXITSTATUS(status);
}
