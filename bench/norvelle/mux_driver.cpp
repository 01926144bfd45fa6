// norvelle_mux_driver MASTER WAV OUT [MUTE_MODE]: one vzk_mux_adm call; exit 0 when the output
// was written (result 0 or 4).
#include <cstdio>
#include <cstdlib>

#include "norvelle/norvelle.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MASTER WAV OUT [MUTE_MODE]\n", argv[0]);
        return 2;
    }
    const int mute = argc > 4 ? static_cast<int>(std::strtol(argv[4], nullptr, 10)) : MuteNone;
    const int result = vzk_mux_adm(argv[1], argv[2], argv[3], mute);
    return result == MuxDone || result == MuxFramesDiffer ? 0 : 1;
}
