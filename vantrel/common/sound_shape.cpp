#include "common/sound_shape.h"

#include <sndfile.h>

#include "talvorn/bw64_source.h"

namespace {

void describe(SoundShape& shape, const SF_INFO& info) {
    shape.opened = true;
    shape.channels = info.channels;
    shape.samplerate = info.samplerate;
    shape.frames = info.frames;
    shape.encoding = info.format & SF_FORMAT_SUBMASK;
}

// The shape of a BW64 file, or nothing opened when the file is not one.
SoundShape readBw64Shape(const QByteArray& path) {
    SoundShape shape;
    talvorn::Bw64Source source;
    SF_INFO info{};
    if (SNDFILE* file = source.open(path.constData(), info)) {
        describe(shape, info);
        sf_close(file);
    }
    return shape;
}

}  // namespace

SoundShape readSoundShape(const QString& path) {
    const QByteArray bytes = path.toUtf8();
    SF_INFO info{};
    SNDFILE* file = sf_open(bytes.constData(), SFM_READ, &info);
    if (!file) return readBw64Shape(bytes);
    SoundShape shape;
    describe(shape, info);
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
