// Small sound files written with libsndfile for the tests, with a known run of sample bytes.
#pragma once

#include <sndfile.h>

#include "sound_writer.h"

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvorn_test {

struct SoundFileSpec {
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    int channels = 2;
    int samplerate = 44100;
    int frames = 100;
    int bytes_per_sample = 2;
    std::optional<SF_BROADCAST_INFO> bext;
    std::optional<std::vector<unsigned char>> umid;  // written as a "umid" chunk
    std::vector<int> channel_map;                    // empty: none written
};

// Writes the file and returns the sample bytes as stored (a counting pattern).
inline std::vector<unsigned char> write_sound_file(const std::string& path, const SoundFileSpec& spec) {
    fixture::SoundWriter file(path, spec.format, spec.samplerate, spec.channels);
    if (spec.bext) {
        SF_BROADCAST_INFO bext = *spec.bext;
        if (sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof bext) != SF_TRUE)
            throw std::runtime_error("bext refused");
    }
    if (spec.umid) {
        SF_CHUNK_INFO chunk{};
        std::memcpy(chunk.id, "umid", 4);
        chunk.id_size = 4;
        chunk.datalen = static_cast<unsigned>(spec.umid->size());
        std::vector<unsigned char> data = *spec.umid;
        chunk.data = data.data();
        if (sf_set_chunk(file, &chunk) != SF_ERR_NO_ERROR) throw std::runtime_error("umid refused");
    }
    if (!spec.channel_map.empty()) {
        std::vector<int> map = spec.channel_map;
        if (sf_command(file, SFC_SET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))) !=
            SF_TRUE)
            throw std::runtime_error("channel map refused");
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(spec.frames * spec.channels * spec.bytes_per_sample));
    // Bytes that make small, valid samples in every encoding (no NaNs in float data).
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>((i * 7 + 1) % 64);
    if (sf_write_raw(file, bytes.data(), static_cast<sf_count_t>(bytes.size())) !=
        static_cast<sf_count_t>(bytes.size()))
        throw std::runtime_error("short write");
    file.close();
    return bytes;
}

}  // namespace talvorn_test
