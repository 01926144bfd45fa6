// The public interface of libnorvelle.so: replaces the first channels of a BWF-ADM master with the
// channels of a WAV file and writes the result, with every metadata chunk of the master, to a new
// file.
#pragma once

#include "norvelle/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// mute_mode, for the master's frames after the WAV file ends.
enum {
    MuteNone = 0,      // copied unchanged
    MuteReplaced = 1,  // the channels the WAV file replaced are silenced
    MuteAll = 2        // every channel is silenced
};

// Results. Any other value (MuxFailed) means a file could not be opened, read, parsed or written,
// or the output path names one of the inputs; no output is left behind then.
enum {
    MuxDone = 0,
    MuxUsage = 1,         // a path is empty; nothing opened
    MuxChannelCount = 2,  // the WAV file has more channels than the master; no output
    MuxSampleRate = 3,    // the sample rates differ; no output
    MuxFramesDiffer = 4,  // output written, but the inputs differ in length
    MuxFailed = -1
};

// Paths are UTF-8 bytes; a null path counts as empty. Never throws.
NORVELLE_API int vzk_mux_adm(const char* bwf_adm_path, const char* wav_path, const char* out_path, int mute_mode);

#ifdef __cplusplus
}
#endif
