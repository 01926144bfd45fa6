#include <exception>
#include <new>

#include "log.h"
#include "mux_options.h"
#include "norvelle/norvelle.h"
#include "run_muxer.h"

namespace {

// The last word of a failed call; a log channel that fails too is given up on.
void log_failure(const char* text) noexcept {
    try {
        norvelle::log_printf("Error: %s\n", text);
    } catch (...) {
        return;  // the call has failed already; a log channel that fails too is given up on
    }
}

}  // namespace

extern "C" NORVELLE_API int vzk_mux_adm(const char* bwf_adm_path, const char* wav_path, const char* out_path,
                                        int mute_mode) {
    // Nothing may unwind into a C caller: the program that calls us must survive any failure.
    try {
        norvelle::ArgumentList arguments = norvelle::build_argument_list(bwf_adm_path, wav_path, out_path, mute_mode);
        norvelle::MuxOptions options;
        return norvelle::run_muxer(options, arguments);
    } catch (const std::bad_alloc&) {
        log_failure("not enough memory.");
    } catch (const std::exception& e) {
        log_failure(e.what());
    } catch (...) {
        log_failure("unexpected failure.");
    }
    return MuxFailed;
}
