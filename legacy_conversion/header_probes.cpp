/*
 * Recognises WAV and AIFF/AIFC files from their 12-byte form header, then walks the chunks with
 * ChunkWalker and writes what it finds through put. The WAV probe fills the fmt fields, notes a
 * bext chunk and stops at the data chunk. The AIFF probe reads only the first COMM chunk. Both
 * return 1 as soon as the form matches, whatever the walk finds or fails to find afterwards.
 */
#include "header_probes.h"

#include <optional>

#include "byte_order.h"
#include "byte_stream.h"
#include "chunk_walk/byte_order.h"
#include "chunk_walk/form.h"
#include "chunk_walk/format_chunk.h"
#include "chunk_walker.h"

namespace legacy_conversion {
namespace {

constexpr uint64_t kRiffHeaderSize = chunk_walk::kFormHeaderSize;
constexpr size_t kAiffCommonFields = 18;

// A null out-pointer is skipped, so callers pass only the values they want.
void put(int32_t* slot, int32_t value) {
    if (slot != nullptr) *slot = value;
}

// The 16-bit fmt fields are reported with their sign.
int32_t signed16(uint16_t value) { return static_cast<int16_t>(value); }

// The form of the 12 bytes at the stream's start, or nothing.
std::optional<chunk_walk::Form> read_form(ByteStream& in) {
    uint8_t head[kRiffHeaderSize];
    if (!in.seek(0) || !in.read_exact(head, sizeof head)) return std::nullopt;
    return chunk_walk::read_form(head);
}

// Reads the first `n` bytes of a chunk body, when the stream holds them.
bool read_body_start(ByteStream& in, const ChunkHeader& chunk, uint8_t* dst, size_t n) {
    // Needs the declared size and the bytes actually present both to cover n; a fmt chunk that
    // declares enough but is cut short by the end of the file is refused.
    return chunk.size >= n && chunk.present >= n && in.read_exact(dst, n);
}

}  // namespace

int32_t probe_wave(ByteStream& in, const WaveDetailsOut& out) {
    const auto form = read_form(in);
    if (!form || !form->is("RIFF") || !form->type_is("WAVE")) return 0;

    ChunkWalker walker(in, kRiffHeaderSize);
    ChunkHeader chunk;
    while (walker.next(chunk)) {
        if (chunk.is("fmt ")) {
            uint8_t body[chunk_walk::kFormatFieldsSize];
            const auto fmt = read_body_start(in, chunk, body, sizeof body)
                                 ? chunk_walk::decode_format_chunk(body, sizeof body)
                                 : std::nullopt;
            // A later fmt chunk may still fill the values, and a second valid one overwrites the
            // first.
            if (!fmt) continue;  // too short to describe anything
            put(out.kind, 1);
            put(out.formatTag, signed16(fmt->format_tag));
            put(out.channels, signed16(fmt->channels));
            put(out.sampleRate, static_cast<int32_t>(fmt->sample_rate));
            put(out.blockAlign, signed16(fmt->block_align));
            put(out.bits, signed16(fmt->bits_per_sample));
        } else if (chunk.is("data")) {
            // Counted from the end of the 12-byte header: an fmt chunk at 12 to 36 puts the data
            // body at 44, which gives an offset of 32.
            const uint64_t offset = chunk.body() - kRiffHeaderSize;
            // Leaves dataSize and dataOffset unset, yet the probe still reports a WAVE file.
            if (offset > UINT32_MAX) break;  // not addressable by a 32-bit caller
            // The bytes present, so a data chunk cut off by the end of the file reports only what
            // is there.
            put(out.dataSize, static_cast<int32_t>(static_cast<uint32_t>(chunk.present)));
            put(out.dataOffset, static_cast<int32_t>(static_cast<uint32_t>(offset)));
            break;
        } else if (chunk.is("bext") || chunk.is("BEXT")) {
            put(out.hasBext, 1);
        }
    }
    return 1;
}

int32_t probe_aiff(ByteStream& in, const AiffDetailsOut& out) {
    const auto form = read_form(in);
    if (!form || !form->is("FORM") || !(form->type_is("AIFF") || form->type_is("AIFC"))) return 0;
    // Unlike the WAV probe, kind is set before any chunk is found.
    put(out.kind, 2);

    ChunkWalker walker(in, kRiffHeaderSize, /*big_endian=*/true);
    ChunkHeader chunk;
    while (walker.next(chunk)) {
        if (!chunk.is("COMM")) continue;
        uint8_t comm[kAiffCommonFields];
        // COMM holds channels (2 bytes), frames (4 at offset 2), bits (2 at offset 6) and the
        // 10-byte rate at offset 8, 18 bytes in all.
        if (read_body_start(in, chunk, comm, sizeof comm)) {
            put(out.channels, chunk_walk::be16(comm));
            put(out.frames, static_cast<int32_t>(ReadUInt32BE(comm + 2)));
            put(out.bits, chunk_walk::be16(comm + 6));
            put(out.sampleRate, static_cast<int32_t>(ExtendedToRate(comm + 8)));
        }
        // Stops at the first COMM chunk even when it was too short to read.
        break;
    }
    return 1;
}

}  // namespace legacy_conversion
