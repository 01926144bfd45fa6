// Small helpers for the operation tests: a scratch folder, sound files made with libsndfile, a
// context handle that always ends, and sox as an independent reference.
#pragma once

#include "child_wait.h"
#include "sound_writer.h"
#include "temp_dir.h"

#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "talvorn/context_guard.h"
#include "talvorn/dsp_sc.h"

namespace ops_test {

namespace fs = std::filesystem;

// A context that is ended when the test leaves, whatever happened, with the calls most tests make.
class Context : public talvorn::ContextGuard<> {
public:
    std::string error() const {
        std::vector<char> text(1 << 16);
        dsp_sc_get_error(handle(), text.data(), static_cast<int>(text.size()));
        return text.data();
    }
    int input(const std::string& path) {
        int channels = 0;
        return dsp_sc_add_input(handle(), path.c_str(), channels);
    }
    int output(const std::string& path) {
        int index = -1;
        dsp_sc_add_output(handle(), path.c_str(), index);
        return index;
    }
};

// Writes frames × channels samples given by sample(frame, channel), as ints (full 32-bit scale).
inline void write_int_file(const std::string& path, int format, int rate, int channels, long frames,
                           const std::function<int(long, int)>& sample) {
    fixture::write_sound<int>(path, format, rate, channels, frames, sample);
}

inline void write_double_file(const std::string& path, int format, int rate, int channels, long frames,
                              const std::function<double(long, int)>& sample) {
    fixture::write_sound<double>(path, format, rate, channels, frames, sample);
}

struct Sound {
    SF_INFO info{};
    std::vector<double> samples;  // interleaved; doubles hold every 8..32-bit and float sample exactly
    bool opened = false;
    long frames() const { return static_cast<long>(info.frames); }
    double at(long frame, int channel) const { return samples[static_cast<size_t>(frame * info.channels + channel)]; }
};

inline Sound read_sound(const std::string& path) {
    Sound s;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &s.info);
    if (file == nullptr) return s;
    s.opened = true;
    s.samples.resize(static_cast<size_t>(s.info.frames * s.info.channels));
    sf_readf_double(file, s.samples.data(), s.info.frames);
    sf_close(file);
    return s;
}

inline int run(const std::string& command) { return fixture::run_command(command + " >/dev/null 2>&1"); }

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Deterministic full-range noise, including both extremes.
inline int noise(long frame, int channel) {
    if (frame == 0) return channel % 2 == 0 ? 0x7FFFFFFF : static_cast<int>(0x80000000u);
    if (frame == 1) return channel % 2 == 0 ? static_cast<int>(0x80000000u) : 0x7FFFFFFF;
    uint32_t x = static_cast<uint32_t>(frame * 2654435761u) ^ static_cast<uint32_t>(channel + 1) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<int>(x);
}

// A FLAC file of full-range noise with a run of its compressed frames overwritten, so that
// libsndfile stops reading it with an error partway through. Returns the frames libsndfile can
// still read before the damage.
inline long write_damaged_flac(const std::string& path, int rate, int channels, long frames) {
    write_int_file(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, rate, channels, frames, noise);
    std::vector<char> bytes;
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) throw std::runtime_error("cannot read fixture");
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    for (std::size_t k = bytes.size() / 2; k < bytes.size() / 2 + 400 && k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(0xFF);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write fixture");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (sound == nullptr) return 0;
    std::vector<short> block(static_cast<std::size_t>(4096 * channels));
    long readable = 0;
    sf_count_t n;
    while ((n = sf_readf_short(sound, block.data(), 4096)) > 0) readable += static_cast<long>(n);
    sf_close(sound);
    return readable;
}

// Runs job in a child process and returns the text the job returned.
inline std::string in_child(const std::function<std::string()>& job) {
    int ends[2];
    if (::pipe(ends) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string report = job();
        [[maybe_unused]] auto written = ::write(ends[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    const char* what = "a job in a child process of its own";
    std::string report;
    try {
        report = fixture::read_from_child(ends[0], child, what);
    } catch (...) {
        ::close(ends[0]);
        throw;
    }
    ::close(ends[0]);
    fixture::wait_for_child(child, what);
    return report;
}

// Runs job in a child process whose files may not grow past `limit` bytes (a disk that fills up)
// and returns the text the job returned.
inline std::string in_child_with_file_limit(rlim_t limit, const std::function<std::string()>& job) {
    return in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        return job();
    });
}

}  // namespace ops_test
