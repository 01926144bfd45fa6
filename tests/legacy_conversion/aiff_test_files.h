// Helpers for the AIFF, TripleDAT and probe tests: a scratch folder, AIFF sources whose every
// sample encodes its frame and channel, chunk listings of written files, and sox as the reference.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "child_wait.h"
#include "chunk_builder.h"
#include "temp_dir.h"

namespace aiff_test {

using fixture::Bytes;

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

struct Chunk {
    std::string id;
    uint32_t size = 0;
    Bytes body;  // what the file holds of it
};

// The chunks after the 12-byte RIFF or FORM header, honouring pad bytes.
inline std::vector<Chunk> list_chunks(const Bytes& file, bool big_endian) {
    std::vector<Chunk> chunks;
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        Chunk c;
        c.id = fixture::id_at(file, pos);
        c.size =
            static_cast<uint32_t>(big_endian ? fixture::get_be(&file[pos + 4], 4) : fixture::get_le(&file[pos + 4], 4));
        const size_t end = std::min<size_t>(file.size(), pos + 8 + size_t{c.size});
        c.body = fixture::slice(file, pos + 8, end - (pos + 8));
        pos += 8 + size_t{c.size} + (c.size & 1u);
        chunks.push_back(std::move(c));
    }
    return chunks;
}

inline const Chunk* find_chunk(const std::vector<Chunk>& chunks, const std::string& id) {
    for (const auto& c : chunks)
        if (c.id == id) return &c;
    return nullptr;
}

inline uint32_t read_le32(const Bytes& b, size_t at) { return static_cast<uint32_t>(fixture::get_le(&b[at], 4)); }
inline uint16_t read_le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(fixture::get_le(&b[at], 2)); }
inline uint32_t read_be32(const Bytes& b, size_t at) { return static_cast<uint32_t>(fixture::get_be(&b[at], 4)); }
inline uint16_t read_be16(const Bytes& b, size_t at) { return static_cast<uint16_t>(fixture::get_be(&b[at], 2)); }

// How a source stores its samples.
struct Coding {
    std::string form;         // "AIFF" or "AIFC"
    std::string compression;  // AIFC only
    uint16_t bits;
    bool is_float() const {
        return compression == "fl32" || compression == "fl64" || compression == "FL32" || compression == "FL64";
    }
    bool little_endian() const { return compression == "sowt"; }
    unsigned width() const { return (bits + 7u) / 8u; }
    std::string name() const { return form + (form == "AIFC" ? "_" + compression : "") + "_" + std::to_string(bits); }
};

// The stored bytes of sample (frame, channel): integers mix frame and channel into every byte;
// floats are small binary fractions that survive sox's 32-bit integer path exactly.
inline Bytes sample_bytes(const Coding& coding, uint32_t frame, unsigned channel) {
    Bytes b;
    if (coding.is_float()) {
        const double value = (static_cast<int>((frame * 37u + channel * 1001u) % 4096u) - 2048) / 4096.0;
        if (coding.bits == 32) {
            const float f = static_cast<float>(value);
            uint32_t raw;
            std::memcpy(&raw, &f, 4);
            fixture::put_be(b, raw, 4);
        } else {
            uint64_t raw;
            std::memcpy(&raw, &value, 8);
            fixture::put_be(b, raw, 8);
        }
        return b;
    }
    const unsigned width = coding.width();
    for (unsigned k = 0; k < width; ++k)
        b.push_back(static_cast<uint8_t>(frame * 7u + (frame >> 8) * 3u + channel * 101u + k * 29u + 1u));
    if (coding.bits % 8 != 0) b.back() &= static_cast<uint8_t>(0xFF << (8 - coding.bits % 8));  // left-justified
    return b;
}

inline Bytes interleaved(const Coding& coding, unsigned channels, uint32_t frames) {
    Bytes data;
    data.reserve(size_t{frames} * channels * coding.width());
    for (uint32_t f = 0; f < frames; ++f)
        for (unsigned c = 0; c < channels; ++c) fixture::append(data, sample_bytes(coding, f, c));
    return data;
}

// One channel of interleaved bytes.
inline Bytes channel_of(const Bytes& interleaved, unsigned channels, unsigned width, unsigned channel) {
    Bytes out;
    for (size_t at = size_t{channel} * width; at + width <= interleaved.size(); at += size_t{channels} * width)
        fixture::append(out, fixture::slice(interleaved, at, width));
    return out;
}

inline Bytes comm_body(const Coding& coding, unsigned channels, uint32_t frames, double rate) {
    if (coding.form == "AIFC")
        return fixture::comm_aifc_body(static_cast<uint16_t>(channels), frames, coding.bits, rate, coding.compression,
                                       "x");
    return fixture::comm_body(static_cast<uint16_t>(channels), frames, coding.bits, rate);
}

inline Bytes make_aiff(const Coding& coding, unsigned channels, uint32_t frames, double rate = 44100,
                       uint32_t ssnd_offset = 0) {
    std::vector<fixture::Chunk> chunks;
    if (coding.form == "AIFC") chunks.push_back(fixture::chunk("FVER", fixture::be32(0xA2805140)));
    chunks.push_back(fixture::chunk("COMM", comm_body(coding, channels, frames, rate)));
    chunks.push_back(fixture::chunk("SSND", fixture::ssnd_body(interleaved(coding, channels, frames), ssnd_offset)));
    return fixture::aiff(chunks, {}, coding.form);
}

// The data chunk of a WAV file.
inline Bytes wave_data(const Bytes& wav) {
    const auto chunks = list_chunks(wav, false);
    const Chunk* data = find_chunk(chunks, "data");
    if (data == nullptr) throw std::runtime_error("no data chunk");
    return data->body;
}

// The sample bytes that sox writes for `aiffPath` with dithering off.
inline Bytes sox_wave_data(const std::string& aiff_path, const std::string& wav_path) {
    const std::string command = "sox -D '" + aiff_path + "' '" + wav_path + "' 2>/dev/null";
    if (fixture::run_command(command) != 0) throw std::runtime_error("sox failed: " + command);
    return wave_data(fixture::read_file(wav_path));
}

}  // namespace aiff_test
