// What libsndfile reads from a sound file's header: channels and frames. Used for the full size of
// the sample data (the probe gives only its low 32 bits) and to read back a finished output.
#pragma once

#include <QString>
#include <cstdint>

struct SoundShape {
    bool opened = false;
    int channels = 0;
    int samplerate = 0;
    int64_t frames = 0;
};

SoundShape readSoundShape(const QString& path);

// The whole size of the sample data: the probe's exact low 32 bits, with the high bits of the size
// that frames x block alignment give (the value nearest that estimate).
uint64_t wholeDataSize(uint32_t lowBits, uint64_t estimate);
