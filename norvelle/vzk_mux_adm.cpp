#include "log.h"
#include "mux_options.h"
#include "norvelle.h"
#include "run_muxer.h"

extern "C" NORVELLE_API int vzk_mux_adm(const char* bwf_adm_path, const char* wav_path, const char* out_path,
                                        int mute_mode) {
    // Nothing may unwind into a C caller.
    try {
        norvelle::ArgumentList arguments = norvelle::build_argument_list(bwf_adm_path, wav_path, out_path, mute_mode);
        norvelle::MuxOptions options;
        return norvelle::run_muxer(options, arguments);
    } catch (...) {
        try {
            norvelle::log_printf("Error: unexpected failure.\n");
        } catch (...) {
        }
        return MuxFailed;
    }
}
