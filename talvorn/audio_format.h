// The library's own description of the samples of a file or of an output.
#pragma once

#include <cstdint>
#include <vector>

namespace talvorn {

// Where one channel's samples sit in a buffer of samples.
struct channel_layout {
    int64_t offset = 0;  // index of the channel's first sample
    int64_t count = 0;   // frames when the layout was built
    int64_t stride = 0;  // distance in samples between two consecutive samples of the channel
};

struct audio_format {
    int32_t frames = 0;  // for a file: the low 32 bits of its 64-bit frame count
    int samplerate = 0;
    int channels = 0;
    int bits = 0;
    bool is_float = false;
    bool interleaved = true;
    std::vector<channel_layout> layout;

    // Recomputes layout from channels, frames and interleaved; run after changing any of them.
    void rebuild_layout();
    // Sets the channel count and rebuilds the layout.
    void set_channels(int count);
};

// Bits per sample and float flag for the encoding part of a libsndfile format code.
struct SampleKind {
    int bits;
    bool is_float;
};
SampleKind sample_kind_of(int sf_format);

// Bytes one sample takes in the plain encodings (PCM 8 to 32 bits, float, double), 0 for the others.
int plain_sample_bytes(int sf_format);

}  // namespace talvorn
