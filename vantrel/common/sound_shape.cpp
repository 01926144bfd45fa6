#include "common/sound_shape.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// A BW64 file as libsndfile reads it: the RF64 layout under another name, which it knows only as
// "RF64". The reads show that name in place of "BW64", as talvorn's own reads do.
struct RenamedBw64 {
    int fd = -1;
    sf_count_t length = 0;
    sf_count_t position = 0;

    static RenamedBw64& of(void* data) { return *static_cast<RenamedBw64*>(data); }
    static sf_count_t fileLength(void* data) { return of(data).length; }
    static sf_count_t seek(sf_count_t offset, int whence, void* data) {
        RenamedBw64& s = of(data);
        const sf_count_t base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? s.length : 0;
        if (offset < -base) return -1;
        s.position = base + offset;
        return s.position;
    }
    static sf_count_t read(void* buffer, sf_count_t count, void* data) {
        RenamedBw64& s = of(data);
        if (count <= 0) return 0;
        const ssize_t n = ::pread(s.fd, buffer, static_cast<size_t>(count), static_cast<off_t>(s.position));
        if (n <= 0) return 0;
        static const char kRf64[4] = {'R', 'F', '6', '4'};
        for (sf_count_t i = s.position; i < 4 && i < s.position + n; ++i)
            static_cast<char*>(buffer)[i - s.position] = kRf64[i];
        s.position += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* data) { return of(data).position; }
};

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
    RenamedBw64 source;
    source.fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (source.fd < 0) return shape;
    struct stat status {};
    char form[4] = {};
    if (::fstat(source.fd, &status) == 0 && S_ISREG(status.st_mode) &&
        ::pread(source.fd, form, sizeof form, 0) == static_cast<ssize_t>(sizeof form) &&
        std::memcmp(form, "BW64", sizeof form) == 0) {
        source.length = status.st_size;
        SF_VIRTUAL_IO callbacks = {RenamedBw64::fileLength, RenamedBw64::seek, RenamedBw64::read, RenamedBw64::write,
                                   RenamedBw64::tell};
        SF_INFO info{};
        if (SNDFILE* file = sf_open_virtual(&callbacks, SFM_READ, &info, &source)) {
            describe(shape, info);
            sf_close(file);
        }
    }
    ::close(source.fd);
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
