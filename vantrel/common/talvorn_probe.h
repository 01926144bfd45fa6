// One probe of a sound file through talvorn, in a context of its own.
#pragma once

#include <QString>
#include <cstdint>
#include <talvorn/dsp_sc.h>

struct ProbeRecord {
    bool opened = false;  // the probe call succeeded
    int channels = 1;
    int bits = 0;
    int block_align = 0;
    int samplerate = 0;
    int is_float = 0;
    int big_endian = 0;
    int data_offset = 0;
    uint32_t data_length = 0;  // the low 32 bits of the sample data's size, as the probe gives it
    uint64_t dataSize = 0;     // the whole size (data_length when the frame count is unknown)
    int has_bext = 0;
    int major_type = 0;
    int channel_mask = 0;
    // libsndfile's sub-format (SF_FORMAT_PCM_32, SF_FORMAT_FLOAT, ...), which `bits` and `is_float`
    // do not tell apart (mu-law and A-law both say 32-bit float); 0 when libsndfile cannot read it.
    int encoding = 0;
    SF_BROADCAST_INFO bext{};
    UMID_CHUNK umid{};
};

// Probes `path` with the channel count preset to `presetChannels` and every other value 0.
ProbeRecord probeSoundFile(const QString& path, int presetChannels = 1);
