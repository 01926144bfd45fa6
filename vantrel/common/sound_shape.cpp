#include "common/sound_shape.h"

#include <sndfile.h>

SoundShape readSoundShape(const QString& path) {
    SoundShape shape;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!file) return shape;
    shape.opened = true;
    shape.channels = info.channels;
    shape.samplerate = info.samplerate;
    shape.frames = info.frames;
    sf_close(file);
    return shape;
}

uint64_t wholeDataSize(uint32_t lowBits, uint64_t estimate) {
    constexpr uint64_t kWrap = uint64_t{1} << 32;
    const uint64_t candidate = (estimate & ~(kWrap - 1)) | lowBits;
    // The estimate may lose a partial frame at the end, so the size can lie just across a 4 GiB
    // boundary from it.
    uint64_t best = candidate;
    auto distance = [estimate](uint64_t v) { return v > estimate ? v - estimate : estimate - v; };
    if (candidate >= kWrap && distance(candidate - kWrap) < distance(best)) best = candidate - kWrap;
    if (distance(candidate + kWrap) < distance(best)) best = candidate + kWrap;
    return best;
}
