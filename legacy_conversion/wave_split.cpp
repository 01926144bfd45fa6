#include "wave_split.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "block_reader.h"
#include "block_size.h"
#include "chunk_walk/byte_order.h"
#include "byte_stream.h"
#include "stream_copy.h"
#include "sample_shuffle/sample_shuffle.h"

namespace vantrel::legacy {
namespace {

bool IsKeptChunk(const ChunkHeader& c) { return c.is("DISP") || c.is("SyLp") || c.is("_PMX"); }

bool WriteBext(const WaveScan& scan, ByteStream& left, ByteStream& right) {
    if (scan.bext) return WriteBextChunk(scan.bext.get(), left) != 0 && WriteBextChunk(scan.bext.get(), right) != 0;
    BextPtr stamped = StampBextChunk(kSplitWavStamp);
    if (!stamped || WriteBextChunk(stamped.get(), left) == 0) return false;
    RedrawStampDigits(*stamped);
    return WriteBextChunk(stamped.get(), right) != 0;
}

// The speaker bit of `channel` in an extensible channel mask: the channel-th lowest set bit, or 0
// when the mask names fewer speakers (a mono output must not claim the source's two speakers).
uint32_t SpeakerOf(uint32_t mask, unsigned channel) {
    for (unsigned seen = 0; mask != 0; mask &= mask - 1, ++seen)
        if (seen == channel) return mask & (~mask + 1);
    return 0;
}

bool WriteFormat(ByteStream& in, const WaveScan& scan, const ChunkHeader& fmt, ByteStream* const outs[2]) {
    WaveFormatChunk mono = scan.format;
    mono.channels = 1;
    mono.blockAlign = static_cast<uint16_t>(scan.bytesPerSample);
    mono.byteRate = mono.blockAlign * mono.sampleRate;
    uint8_t body[kWaveFormatSize];
    EncodeWaveFormat(mono, body);
    for (int i = 0; i < 2; ++i)
        if (!WriteChunkHeader(*outs[i], "fmt ", static_cast<uint32_t>(fmt.size)) || !outs[i]->Write(body, sizeof body))
            return false;

    // The extension (cbSize and the extensible fields) is carried as it stands, except that an
    // extensible channel mask is narrowed to the one speaker each output holds.
    const uint64_t extension = fmt.size - kWaveFormatSize;
    uint8_t head[8] = {};
    const size_t head_size = static_cast<size_t>(std::min<uint64_t>(extension, sizeof head));
    if (!in.Seek(fmt.body() + kWaveFormatSize) || !in.ReadExact(head, head_size)) return false;
    const bool has_mask = scan.format.formatTag == kWaveFormatExtensible && head_size == sizeof head;
    for (unsigned channel = 0; channel < 2; ++channel) {
        uint8_t patched[sizeof head];
        std::memcpy(patched, head, sizeof head);
        if (has_mask) chunk_walk::store_le(patched + 4, SpeakerOf(chunk_walk::le32(head + 4), channel), 4);
        if (!outs[channel]->Write(patched, head_size)) return false;
    }
    if (!CopyBytes(in, extension - head_size, std::span<ByteStream* const>(outs, 2))) return false;
    if (fmt.odd())
        for (int i = 0; i < 2; ++i)
            if (!outs[i]->WriteZeros(1)) return false;
    return true;
}

// De-interleaves every whole frame of the data chunk, block by block.
bool WriteData(ByteStream& in, const WaveScan& scan, ByteStream* const outs[2]) {
    const unsigned width = scan.bytesPerSample;
    const uint64_t frames = scan.Frames();
    const uint64_t per_channel = frames * width;
    for (int i = 0; i < 2; ++i)
        if (!WriteChunkHeader(*outs[i], "data", static_cast<uint32_t>(per_channel))) return false;

    const uint64_t frame_bytes = scan.FrameBytes();
    const uint64_t block = std::min(frames, BlockFrames(frame_bytes));
    std::vector<uint8_t> left_buffer, right_buffer;
    try {
        left_buffer.resize(static_cast<size_t>(block * width));
        right_buffer.resize(static_cast<size_t>(block * width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!in.Seek(scan.data.body())) return false;
    BlockReader reader(in, frames * frame_bytes, static_cast<size_t>(block * frame_bytes));
    for (uint64_t done = 0; done < frames;) {
        size_t bytes = 0;
        const uint8_t* frames_block = reader.Next(bytes);
        if (frames_block == nullptr) return false;
        const size_t count = static_cast<size_t>(bytes / frame_bytes);
        sample_shuffle::deinterleave_pair(frames_block, count, width, left_buffer.data(), right_buffer.data());
        if (!outs[0]->Write(left_buffer.data(), count * width) || !outs[1]->Write(right_buffer.data(), count * width))
            return false;
        done += count;
    }
    if (per_channel & 1)
        for (int i = 0; i < 2; ++i)
            if (!outs[i]->WriteZeros(1)) return false;
    return true;
}

}  // namespace

uint64_t SplitOutputLength(ByteStream& in, const WaveScan& scan) {
    const uint64_t bext = ChunkLength(scan.bext ? scan.bext->size() : kBextMinimumSize);
    return WrittenWaveLength(in, [&](const ChunkHeader& chunk) -> uint64_t {
        if (chunk.is("fmt ")) return bext + ChunkLength(chunk.size);
        if (chunk.is("data")) return ChunkLength(scan.Frames() * scan.bytesPerSample);
        return IsKeptChunk(chunk) ? ChunkLength(chunk.size) : 0;
    });
}

SplitRefusal CheckSplit(ByteStream& in, const WaveScan& scan) {
    if (!scan.Ok()) return SplitRefusal::BadWave;
    if (scan.format.channels != 2) return SplitRefusal::NotStereo;
    if (scan.truncatedChunk && IsKeptChunk(scan.truncated)) return SplitRefusal::TruncatedChunk;
    if (SplitOutputLength(in, scan) > kMaxRiffLength) return SplitRefusal::TooLarge;
    return SplitRefusal::None;
}

bool WriteWaveSplit(ByteStream& in, const WaveScan& scan, ByteStream& left, ByteStream& right) {
    ByteStream* const outs[2] = {&left, &right};
    for (ByteStream* out : outs)
        if (!WriteRiffHeader(*out, 0)) return false;

    ChunkWalker walker(in, 12);
    ChunkHeader chunk;
    while (walker.Next(chunk)) {
        bool ok = true;
        if (chunk.is("fmt ")) {
            ok = WriteBext(scan, left, right) && WriteFormat(in, scan, chunk, outs);
        } else if (chunk.is("data")) {
            ok = WriteData(in, scan, outs);
        } else if (IsKeptChunk(chunk)) {
            ok = CopyChunk(in, chunk, std::span<ByteStream* const>(outs, 2));
        }
        if (!ok) return false;
    }
    if (walker.Failed()) return false;
    return FinishRiffHeader(left) && FinishRiffHeader(right);
}

}  // namespace vantrel::legacy
