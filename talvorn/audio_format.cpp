/*
 * Builds the per-channel sample positions of an audio_format and maps libsndfile format codes to
 * sample sizes. sample_kind_of gives the bits and float flag that a decoded sample needs.
 * plain_sample_bytes gives the stored size, and only for the plain PCM, float and double
 * encodings.
 */
#include "audio_format.h"

#include <sndfile.h>

#include <cstddef>

namespace talvorn {

void audio_format::rebuild_layout() {
    layout.clear();
    // With zero or a negative channel count, the layout stays empty.
    if (channels <= 0) return;
    layout.reserve(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        if (interleaved) {
            // For interleaved samples, channel c starts at sample c and steps by the channel
            // count. For example, with 2 channels, channel 1 sits at samples 1, 3, 5 and so on.
            layout.push_back({c, frames, channels});
        } else {
            // The planar offset is a 32-bit product; computed unsigned so that it wraps instead of
            // overflowing.
            auto offset = static_cast<int32_t>(static_cast<uint32_t>(c) * static_cast<uint32_t>(frames));
            // For planar samples, each channel is one contiguous run of frames samples. For
            // example, with frames 1000, channel 2 starts at 2000 with stride 1.
            layout.push_back({offset, frames, 1});
        }
    }
}

void audio_format::set_channels(int count) {
    channels = count;
    rebuild_layout();
}

SampleKind sample_kind_of(int sf_format) {
    switch (sf_format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_DPCM_8:
            return {8, false};
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_DWVW_12:
        case SF_FORMAT_DWVW_16:
        case SF_FORMAT_DPCM_16:
        case SF_FORMAT_ALAC_16:
            return {16, false};
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_DWVW_24:
        case SF_FORMAT_ALAC_20:
        case SF_FORMAT_ALAC_24:
            return {24, false};
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_ALAC_32:
            return {32, false};
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_DWVW_N:
            return {64, true};
        // Every encoding not listed above, SF_FORMAT_FLOAT among them, is treated as 32-bit float.
        default:
            return {32, true};
    }
}

int plain_sample_bytes(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 1;
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 4;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            return 0;
    }
}

}  // namespace talvorn
