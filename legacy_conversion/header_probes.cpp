#include "header_probes.h"

#include <optional>

#include "byte_order.h"
#include "byte_stream.h"
#include "chunk_walk/byte_order.h"
#include "chunk_walk/form.h"
#include "chunk_walk/format_chunk.h"
#include "chunk_walker.h"

namespace vantrel::legacy {
namespace {

constexpr uint64_t kRiffHeaderSize = chunk_walk::kFormHeaderSize;
constexpr size_t kAiffCommonFields = 18;

void Put(int32_t* slot, int32_t value) {
    if (slot != nullptr) *slot = value;
}

// The 16-bit fmt fields are reported with their sign.
int32_t Signed16(uint16_t value) { return static_cast<int16_t>(value); }

// The form of the 12 bytes at the stream's start, or nothing.
std::optional<chunk_walk::Form> ReadForm(ByteStream& in) {
    uint8_t head[kRiffHeaderSize];
    if (!in.Seek(0) || !in.ReadExact(head, sizeof head)) return std::nullopt;
    return chunk_walk::read_form(head);
}

// Reads the first `n` bytes of a chunk body, when the stream holds them.
bool ReadBodyStart(ByteStream& in, const ChunkHeader& chunk, uint8_t* dst, size_t n) {
    return chunk.size >= n && chunk.present >= n && in.ReadExact(dst, n);
}

}  // namespace

int32_t ProbeWave(ByteStream& in, const WaveDetailsOut& out) {
    const auto form = ReadForm(in);
    if (!form || !form->is("RIFF") || !form->type_is("WAVE")) return 0;

    ChunkWalker walker(in, kRiffHeaderSize);
    ChunkHeader chunk;
    while (walker.Next(chunk)) {
        if (chunk.is("fmt ")) {
            uint8_t body[chunk_walk::kFormatFieldsSize];
            const auto fmt = ReadBodyStart(in, chunk, body, sizeof body)
                                 ? chunk_walk::decode_format_chunk(body, sizeof body)
                                 : std::nullopt;
            if (!fmt) continue;  // too short to describe anything
            Put(out.kind, 1);
            Put(out.formatTag, Signed16(fmt->format_tag));
            Put(out.channels, Signed16(fmt->channels));
            Put(out.sampleRate, static_cast<int32_t>(fmt->sample_rate));
            Put(out.blockAlign, Signed16(fmt->block_align));
            Put(out.bits, Signed16(fmt->bits_per_sample));
        } else if (chunk.is("data")) {
            const uint64_t offset = chunk.body() - kRiffHeaderSize;
            if (offset > UINT32_MAX) break;  // not addressable by a 32-bit caller
            Put(out.dataSize, static_cast<int32_t>(static_cast<uint32_t>(chunk.present)));
            Put(out.dataOffset, static_cast<int32_t>(static_cast<uint32_t>(offset)));
            break;
        } else if (chunk.is("bext") || chunk.is("BEXT")) {
            Put(out.hasBext, 1);
        }
    }
    return 1;
}

int32_t ProbeAiff(ByteStream& in, const AiffDetailsOut& out) {
    const auto form = ReadForm(in);
    if (!form || !form->is("FORM") || !(form->type_is("AIFF") || form->type_is("AIFC"))) return 0;
    Put(out.kind, 2);

    ChunkWalker walker(in, kRiffHeaderSize, /*big_endian=*/true);
    ChunkHeader chunk;
    while (walker.Next(chunk)) {
        if (!chunk.is("COMM")) continue;
        uint8_t comm[kAiffCommonFields];
        if (ReadBodyStart(in, chunk, comm, sizeof comm)) {
            Put(out.channels, chunk_walk::be16(comm));
            Put(out.frames, static_cast<int32_t>(ReadUInt32BE(comm + 2)));
            Put(out.bits, chunk_walk::be16(comm + 6));
            Put(out.sampleRate, static_cast<int32_t>(ExtendedToRate(comm + 8)));
        }
        break;
    }
    return 1;
}

}  // namespace vantrel::legacy
