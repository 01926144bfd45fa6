#include "aiff_to_wave.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "aiff_samples.h"
#include "bext_chunk.h"
#include "byte_order.h"
#include "byte_stream.h"

namespace vantrel::legacy {
namespace {

constexpr uint64_t kBlockFrames = 262144;
constexpr uint64_t kBlockSamples = 262144;
constexpr uint64_t kRiffLimit = 0xFFFFFFFFull;
constexpr uint16_t kWavePcm = 1;
constexpr uint16_t kWaveFloat = 3;

uint64_t PaddedBext(uint32_t size) { return 8ull + size + (size & 1u); }

// RIFF header, bext, fmt and data header in front of `dataBytes` of samples (and their pad).
uint64_t WaveLength(uint32_t bextSize, uint64_t dataBytes) {
    return 12 + PaddedBext(bextSize) + 8 + 16 + 8 + dataBytes + (dataBytes & 1u);
}

std::unique_ptr<uint8_t[]> Allocate(uint64_t bytes) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

bool WriteWaveHeaders(ByteStream& out, const AiffSource& source, unsigned channels, const BextChunk& bext,
                      uint64_t dataBytes) {
    uint8_t riff[12];
    std::memcpy(riff, "RIFF", 4);
    WriteUInt32LE(0, riff + 4);  // completed once the length is known
    std::memcpy(riff + 8, "WAVE", 4);
    if (!out.Write(riff, sizeof riff) || WriteBextChunk(&bext, out) == 0) return false;

    const uint32_t blockAlign = channels * source.bytesPerSample;
    uint8_t fmt[8 + 16 + 8];
    std::memcpy(fmt, "fmt ", 4);
    WriteUInt32LE(16, fmt + 4);
    WriteUInt16LE(source.common.coding == AiffCoding::BigEndianFloat ? kWaveFloat : kWavePcm, fmt + 8);
    WriteUInt16LE(static_cast<uint16_t>(channels), fmt + 10);
    WriteUInt32LE(source.sampleRate, fmt + 12);
    WriteUInt32LE(static_cast<uint32_t>(uint64_t{blockAlign} * source.sampleRate), fmt + 16);
    WriteUInt16LE(static_cast<uint16_t>(blockAlign), fmt + 20);
    WriteUInt16LE(source.common.sampleSize, fmt + 22);
    std::memcpy(fmt + 24, "data", 4);
    WriteUInt32LE(static_cast<uint32_t>(dataBytes), fmt + 28);
    return out.Write(fmt, sizeof fmt);
}

// Pads the data chunk, then fills in the RIFF size from the stream's length.
bool FinishWave(ByteStream& out, uint64_t dataBytes) {
    if ((dataBytes & 1u) && !out.WriteZeros(1)) return false;
    const uint64_t length = out.Length();
    if (length < 8 || length - 8 > kRiffLimit) return false;
    uint8_t size[4];
    WriteUInt32LE(static_cast<uint32_t>(length - 8), size);
    return out.Seek(4) && out.Write(size, sizeof size) && out.Flush();
}

}  // namespace

bool AiffWaveFits(const AiffSource& source, unsigned channels, uint32_t bextSize) {
    const uint64_t blockAlign = uint64_t{channels} * source.bytesPerSample;
    if (channels == 0 || blockAlign == 0 || blockAlign > 0xFFFF) return false;
    if (blockAlign * source.sampleRate > kRiffLimit) return false;
    const uint64_t dataBytes = source.frames * blockAlign;
    return dataBytes <= kRiffLimit && WaveLength(bextSize, dataBytes) - 8 <= kRiffLimit;
}

bool WriteAiffAsWave(ByteStream& in, const AiffSource& source, const BextChunk& bext, ByteStream& out) {
    const unsigned channels = source.common.channels;
    if (!AiffWaveFits(source, channels, bext.size())) return false;
    const uint64_t dataBytes = source.DataBytes();
    if (!WriteWaveHeaders(out, source, channels, bext, dataBytes)) return false;

    const unsigned width = source.bytesPerSample;
    const uint64_t samples = dataBytes / width;
    auto buffer = Allocate(std::min(samples, kBlockSamples) * width + 1);
    if (!buffer) return false;
    for (uint64_t done = 0; done < samples;) {
        const uint64_t count = std::min(samples - done, kBlockSamples);
        const size_t bytes = static_cast<size_t>(count * width);
        if (!in.ReadExact(buffer.get(), bytes)) return false;
        AiffSamplesToWav(buffer.get(), static_cast<size_t>(count), width, source.common.coding);
        if (!out.Write(buffer.get(), bytes)) return false;
        done += count;
    }
    return FinishWave(out, dataBytes);
}

bool SplitAiffToWaves(ByteStream& in, const AiffSource& source, BextChunk& bext, ByteStream& left,
                      ByteStream& right) {
    if (source.common.channels != 2 || !AiffWaveFits(source, 1, bext.size())) return false;
    const unsigned width = source.bytesPerSample;
    const uint64_t perChannel = source.frames * width;
    if (!WriteWaveHeaders(left, source, 1, bext, perChannel)) return false;
    RedrawStampDigits(bext);
    if (!WriteWaveHeaders(right, source, 1, bext, perChannel)) return false;

    const uint64_t blockFrames = std::min(source.frames, kBlockFrames);
    auto frames = Allocate(blockFrames * 2 * width + 1);
    auto leftBlock = Allocate(blockFrames * width + 1);
    auto rightBlock = Allocate(blockFrames * width + 1);
    if (!frames || !leftBlock || !rightBlock) return false;
    for (uint64_t done = 0; done < source.frames;) {
        const uint64_t count = std::min(source.frames - done, kBlockFrames);
        const auto bytes = static_cast<size_t>(count * width);
        if (!in.ReadExact(frames.get(), 2 * bytes)) return false;
        SplitStereoToWav(frames.get(), static_cast<size_t>(count), width, source.common.coding, leftBlock.get(),
                         rightBlock.get());
        if (!left.Write(leftBlock.get(), bytes) || !right.Write(rightBlock.get(), bytes)) return false;
        done += count;
    }
    return FinishWave(left, perChannel) && FinishWave(right, perChannel);
}

}  // namespace vantrel::legacy
