// Command-line front end of the library's converters, so the benchmark can time them beside cat
// and sox.
//   legacy_bench_driver split IN.wav LEFT.wav RIGHT.wav
//   legacy_bench_driver combine OUT.wav LEFT.wav RIGHT.wav
//   legacy_bench_driver bwf IN.wav OUT.wav
//   legacy_bench_driver aiff-convert IN.aiff OUT.wav
//   legacy_bench_driver aiff-split IN.aiff LEFT.wav RIGHT.wav
// Exits 0 when the export succeeded.
#include <cstdio>
#include <cstring>

#include "legacy_conversion/exports.h"

int main(int argc, char** argv) {
    const auto is = [&](const char* name, int args) { return argc == args + 2 && std::strcmp(argv[1], name) == 0; };
    if (is("split", 3)) return SplitWave(argv[2], argv[3], argv[4]) == 1 ? 0 : 1;
    if (is("combine", 3)) return CombineWave(argv[2], 0, argv[3], argv[4]) == 1 ? 0 : 1;
    if (is("bwf", 2)) return ConvertWAV2BWF(argv[2], argv[3]) != 0 ? 0 : 1;
    if (is("aiff-convert", 2)) return ConvertAIFF2WAVE(argv[2], argv[3]) == 1 ? 0 : 1;
    if (is("aiff-split", 3)) return SplitAIFF2WAVE(argv[2], argv[3], argv[4]) == 1 ? 0 : 1;
    std::fprintf(stderr,
                 "usage: %s split IN LEFT RIGHT | combine OUT LEFT RIGHT | bwf IN OUT | aiff-convert IN OUT |"
                 " aiff-split IN LEFT RIGHT\n",
                 argv[0]);
    return 2;
}
