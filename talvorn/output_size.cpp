#include "output_size.h"

#include <sndfile.h>

#include "sndfile_ref.h"

namespace talvorn {

namespace {

// These containers keep their sizes in 64 bits, or keep none.
bool holds_any_size(int container) {
    switch (container) {
        case SF_FORMAT_RF64:
        case SF_FORMAT_W64:
        case SF_FORMAT_CAF:
        case SF_FORMAT_FLAC:
        case SF_FORMAT_OGG:
        case SF_FORMAT_RAW:
        case SF_FORMAT_IRCAM:
            return true;
        default:
            return false;
    }
}

// Bytes per sample at most (rounded up for the codecs that pack samples into fewer bits).
uint64_t sample_bytes(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_DPCM_16:
        case SF_FORMAT_DWVW_16:
        case SF_FORMAT_ALAC_16:
            return 2;
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_DWVW_24:
        case SF_FORMAT_ALAC_20:
        case SF_FORMAT_ALAC_24:
            return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_ALAC_32:
        case SF_FORMAT_DWVW_N:
            return 4;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            return 1;
    }
}

}  // namespace

uint64_t planned_frames(const PlannedLength& length, int out_rate) {
    uint64_t total = 0;
    for (const PlannedPart& part : length) {
        if (part.rate <= 0 || out_rate <= 0 || part.rate == out_rate) {
            total += part.frames;
            continue;
        }
        // Rounded up, plus a little for the resampler's rounding of its tail. Whole seconds' worth
        // and the remainder are scaled apart so that no product can pass 64 bits.
        const uint64_t in = static_cast<uint64_t>(part.rate), out = static_cast<uint64_t>(out_rate);
        const uint64_t whole = part.frames / in, rest = part.frames % in;
        total += whole * out + (rest * out + in - 1) / in + 16;
    }
    return total;
}

uint64_t planned_data_bytes(int format, int channels, uint64_t frames) {
    return frames * static_cast<uint64_t>(channels > 0 ? channels : 0) * sample_bytes(format);
}

int format_for_size(int format, uint64_t data_bytes, uint64_t riff_limit) {
    const int container = format & SF_FORMAT_TYPEMASK;
    if (data_bytes <= riff_limit || holds_any_size(container)) return format;
    if (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX)
        return SF_FORMAT_RF64 | (format & (SF_FORMAT_SUBMASK | SF_FORMAT_ENDMASK));
    return 0;
}

}  // namespace talvorn
