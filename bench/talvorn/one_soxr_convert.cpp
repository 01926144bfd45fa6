// The reference for talvorn's convert: one libsoxr resampler over all channels, driven by the plain
// read-resample-write loop in one-second blocks, the way convert ran before its channels were
// resampled in parallel. THREADS is libsoxr's own run-time thread count (1 by default).
//   talvorn_one_soxr IN OUT RATE [THREADS]
// OUT gets IN's container and encoding at RATE, float writes clipped as talvorn clips them.
#include <sndfile.h>
#include <soxr.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct SoundFile {
    SNDFILE* handle = nullptr;
    ~SoundFile() {
        if (handle != nullptr) sf_close(handle);
    }
};

struct Resampler {
    soxr_t handle = nullptr;
    ~Resampler() {
        if (handle != nullptr) soxr_delete(handle);
    }
};

int fail(const char* what, const char* why) {
    std::fprintf(stderr, "talvorn_one_soxr: %s: %s\n", what, why != nullptr ? why : "");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: talvorn_one_soxr IN OUT RATE [THREADS]\n");
        return 2;
    }
    const int out_rate = static_cast<int>(std::strtol(argv[3], nullptr, 10));
    const unsigned threads = argc == 5 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 1;
    SF_INFO in_info{};
    SoundFile in{sf_open(argv[1], SFM_READ, &in_info)};
    if (in.handle == nullptr) return fail(argv[1], sf_strerror(nullptr));
    SF_INFO out_info = in_info;
    out_info.samplerate = out_rate;
    out_info.frames = 0;
    SoundFile out{sf_open(argv[2], SFM_WRITE, &out_info)};
    if (out.handle == nullptr) return fail(argv[2], sf_strerror(nullptr));
    sf_command(out.handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    const auto channels = static_cast<unsigned>(in_info.channels);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(threads);
    soxr_error_t error = nullptr;
    Resampler soxr{soxr_create(in_info.samplerate, out_rate, channels, &error, &io, &quality, &runtime)};
    if (error != nullptr) return fail("soxr_create", error);

    const auto in_block = static_cast<std::size_t>(in_info.samplerate), out_block = static_cast<std::size_t>(out_rate);
    std::vector<float> block(in_block * channels), produced(out_block * channels);
    bool ended = false;
    while (true) {
        std::size_t frames = 0;
        if (!ended) {
            const sf_count_t items = sf_read_float(in.handle, block.data(), static_cast<sf_count_t>(block.size()));
            frames = static_cast<std::size_t>(items) / channels;
            ended = frames < in_block;
        }
        const bool flushing = ended && frames == 0;
        std::size_t done = 0;
        error = soxr_process(soxr.handle, flushing ? nullptr : block.data(), frames, nullptr, produced.data(),
                             out_block, &done);
        if (error != nullptr) return fail("soxr_process", error);
        const auto items = static_cast<sf_count_t>(done * channels);
        if (done > 0 && sf_write_float(out.handle, produced.data(), items) != items)
            return fail(argv[2], sf_strerror(out.handle));
        if (flushing && done == 0) return 0;
    }
}
