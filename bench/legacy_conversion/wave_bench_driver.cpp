// Command-line front end of the WAV exports, so the benchmark can time them beside sox and cat.
//   wave_bench_driver split IN.wav LEFT.wav RIGHT.wav
//   wave_bench_driver combine OUT.wav LEFT.wav RIGHT.wav
//   wave_bench_driver bwf IN.wav OUT.wav
// Exits 0 when the export succeeded.
#include <cstdio>
#include <cstring>

#include "exports.h"

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "split") == 0) return SplitWave(argv[2], argv[3], argv[4]) == 1 ? 0 : 1;
    if (argc == 5 && std::strcmp(argv[1], "combine") == 0) return CombineWave(argv[2], 0, argv[3], argv[4]) == 1 ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "bwf") == 0) return ConvertWAV2BWF(argv[2], argv[3]) != 0 ? 0 : 1;
    std::fprintf(stderr, "usage: %s split IN LEFT RIGHT | combine OUT LEFT RIGHT | bwf IN OUT\n", argv[0]);
    return 2;
}
