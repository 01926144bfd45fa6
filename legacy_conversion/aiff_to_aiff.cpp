#include "aiff_to_aiff.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "aiff_samples.h"
#include "block_reader.h"
#include "block_size.h"
#include "byte_order.h"
#include "chunk_walk/byte_order.h"
#include "byte_stream.h"

namespace vantrel::legacy {
namespace {

constexpr uint64_t kSizeLimit = 0xFFFFFFFFull;
constexpr uint64_t kHeaderBytes = 12 + 8 + kAiffCommonSize + 8 + 8;  // FORM, COMM, SSND header

bool WriteAiffHeaders(ByteStream& out, const AiffSource& source, uint64_t perChannel) {
    uint8_t h[kHeaderBytes] = {};
    std::memcpy(h, "FORM", 4);  // size completed once the length is known
    std::memcpy(h + 8, "AIFF", 4);
    std::memcpy(h + 12, "COMM", 4);
    WriteUInt32BE(kAiffCommonSize, h + 16);
    chunk_walk::store_be(h + 20, 1, 2);
    WriteUInt32BE(static_cast<uint32_t>(source.frames), h + 22);
    chunk_walk::store_be(h + 26, source.common.sampleSize, 2);
    RateToExtended(h + 28, source.sampleRate);
    std::memcpy(h + 38, "SSND", 4);
    WriteUInt32BE(static_cast<uint32_t>(perChannel + 8), h + 42);
    // offset and blockSize stay 0
    return out.Write(h, sizeof h);
}

bool FinishAiff(ByteStream& out, uint64_t perChannel) {
    if (((perChannel + 8) & 1u) && !out.WriteZeros(1)) return false;
    const uint64_t length = out.Length();
    if (length < 8 || length - 8 > kSizeLimit) return false;
    uint8_t size[4];
    WriteUInt32BE(static_cast<uint32_t>(length - 8), size);
    return out.Seek(4) && out.Write(size, sizeof size) && out.Flush();
}

}  // namespace

bool CanSplitToAiff(const AiffSource& source) {
    if (source.common.channels != 2 || source.common.coding == AiffCoding::BigEndianFloat) return false;
    const uint64_t perChannel = source.frames * source.bytesPerSample;
    return source.frames <= kSizeLimit && kHeaderBytes + perChannel + 1 - 8 <= kSizeLimit;
}

bool SplitAiffToAiffs(ByteStream& in, const AiffSource& source, ByteStream& left, ByteStream& right) {
    if (!CanSplitToAiff(source)) return false;
    const unsigned width = source.bytesPerSample;
    const uint64_t perChannel = source.frames * width;
    if (!WriteAiffHeaders(left, source, perChannel) || !WriteAiffHeaders(right, source, perChannel)) return false;

    const uint64_t blockFrames = std::min(source.frames, BlockFrames(2 * width));
    std::unique_ptr<uint8_t[]> leftBlock(new (std::nothrow) uint8_t[blockFrames * width + 1]);
    std::unique_ptr<uint8_t[]> rightBlock(new (std::nothrow) uint8_t[blockFrames * width + 1]);
    if (!leftBlock || !rightBlock) return false;
    BlockReader reader(in, source.frames * 2 * width, static_cast<size_t>(blockFrames * 2 * width));
    for (uint64_t done = 0; done < source.frames;) {
        size_t frameBytes = 0;
        uint8_t* frames = reader.Next(frameBytes);
        if (frames == nullptr) return false;
        const uint64_t count = frameBytes / (2 * width);
        const auto bytes = static_cast<size_t>(count * width);
        SplitStereoToAiff(frames, static_cast<size_t>(count), width, source.common.coding, leftBlock.get(),
                          rightBlock.get());
        if (!left.Write(leftBlock.get(), bytes) || !right.Write(rightBlock.get(), bytes)) return false;
        done += count;
    }
    return FinishAiff(left, perChannel) && FinishAiff(right, perChannel);
}

}  // namespace vantrel::legacy
