// Command-line front end of the AIFF exports, so the benchmark can time them beside sox and cat.
//   aiff_bench_driver convert IN.aiff OUT.wav
//   aiff_bench_driver split IN.aiff LEFT.wav RIGHT.wav
// Exits 0 when the export returned 1.
#include <cstdio>
#include <cstring>

#include "exports.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "convert") == 0) return ConvertAIFF2WAVE(argv[2], argv[3]) == 1 ? 0 : 1;
    if (argc == 5 && std::strcmp(argv[1], "split") == 0) return SplitAIFF2WAVE(argv[2], argv[3], argv[4]) == 1 ? 0 : 1;
    std::fprintf(stderr, "usage: %s convert IN OUT | split IN LEFT RIGHT\n", argv[0]);
    return 2;
}
