#include "aiff_source.h"

#include <algorithm>

#include "byte_order.h"
#include "byte_stream.h"
#include "chunk_walk/form.h"
#include "chunk_walker.h"

namespace vantrel::legacy {
namespace {

constexpr uint32_t kSoundDataHeaderSize = 8;  // offset and blockSize

// AIFF ids are printable ASCII; DEL is let through as older writers used it.
bool IsAiffId(const ChunkHeader& chunk) {
    return std::all_of(chunk.id.begin(), chunk.id.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 32 && u <= 127;
    });
}

std::optional<AiffCommonChunk> ReadCommon(ByteStream& in, const ChunkHeader& chunk, bool isAifc) {
    if (!chunk.complete()) return std::nullopt;
    uint8_t body[kAifcCommonMinSize] = {};
    const auto wanted = static_cast<size_t>(std::min<uint64_t>(chunk.size, sizeof body));
    if (!in.ReadExact(body, wanted)) return std::nullopt;
    return ParseAiffCommon({body, wanted}, isAifc);
}

// Finishes the description from the SSND chunk whose body starts at the stream's position.
std::optional<AiffSource> ReadSoundData(ByteStream& in, const AiffCommonChunk& common, const ChunkHeader& chunk) {
    if (chunk.size < kSoundDataHeaderSize || !chunk.complete()) return std::nullopt;
    uint8_t header[kSoundDataHeaderSize];
    if (!in.ReadExact(header, sizeof header)) return std::nullopt;
    const uint32_t offset = ReadUInt32BE(header);  // bytes before the first sample, not samples
    const uint64_t available = chunk.size - kSoundDataHeaderSize;
    if (offset > available) return std::nullopt;

    AiffSource source;
    source.common = common;
    source.bytesPerSample = AiffBytesPerSample(common);
    source.sampleRate = ExtendedToRate(common.sampleRate.data());
    if (common.channels == 0 || source.bytesPerSample == 0 || source.sampleRate == 0) return std::nullopt;
    source.dataStart = chunk.body() + kSoundDataHeaderSize + offset;
    source.frames = (available - offset) / source.FrameBytes();
    if (!in.Seek(source.dataStart)) return std::nullopt;
    return source;
}

}  // namespace

std::optional<AiffSource> ScanAiffSource(ByteStream& in) {
    uint8_t head[chunk_walk::kFormHeaderSize];
    if (!in.Seek(0) || !in.ReadExact(head, sizeof head)) return std::nullopt;
    const auto form = chunk_walk::read_form(head);
    if (!form || !form->is("FORM")) return std::nullopt;
    const bool isAifc = form->type_is("AIFC");
    if (!isAifc && !form->type_is("AIFF")) return std::nullopt;

    std::optional<AiffCommonChunk> common;
    ChunkWalker walker(in, sizeof head, /*big_endian=*/true);
    ChunkHeader chunk;
    while (walker.Next(chunk)) {
        if (!IsAiffId(chunk)) return std::nullopt;
        if (chunk.is("SSND")) {
            if (!common) return std::nullopt;  // no format to read the samples with
            return ReadSoundData(in, *common, chunk);
        }
        if (chunk.is("COMM")) {
            common = ReadCommon(in, chunk, isAifc);
            if (!common) return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace vantrel::legacy
