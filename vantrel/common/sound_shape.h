// What libsndfile reads from a sound file's header (a BW64 file's too): channels, rate, frames and
// encoding. Used for the full size of the sample data and the encoding (the probe gives only the
// size's low 32 bits, and bits without the encoding) and to read back a finished output.
#pragma once

#include <QString>
#include <cstdint>

struct SoundShape {
    bool opened = false;
    int channels = 0;
    int samplerate = 0;
    int64_t frames = 0;
    int encoding = 0;  // libsndfile's sub-format: SF_FORMAT_PCM_24, SF_FORMAT_FLOAT, SF_FORMAT_ULAW, ...
};

SoundShape readSoundShape(const QString& path);

// The whole size of the sample data: the probe's exact low 32 bits, with the high bits of the size
// that frames x block alignment give (the value nearest that estimate).
uint64_t wholeDataSize(uint32_t lowBits, uint64_t estimate);
