#include "aiff_to_wave.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "aiff_samples.h"
#include "bext_chunk.h"
#include "byte_order.h"
#include "block_size.h"
#include "byte_stream.h"
#include "wave_format.h"

namespace vantrel::legacy {
namespace {

uint64_t PaddedBext(uint32_t size) { return ChunkLength(size); }

// RIFF header, bext, fmt and data header in front of `dataBytes` of samples (and their pad).
uint64_t WaveLength(uint32_t bextSize, uint64_t dataBytes) {
    return 12 + PaddedBext(bextSize) + ChunkLength(kWaveFormatSize) + ChunkLength(dataBytes);
}

std::unique_ptr<uint8_t[]> Allocate(uint64_t bytes) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

bool WriteWaveHeaders(ByteStream& out, const AiffSource& source, unsigned channels, const BextChunk& bext,
                      uint64_t dataBytes) {
    const uint16_t tag = source.common.coding == AiffCoding::BigEndianFloat ? kWaveFormatFloat : kWaveFormatPcm;
    const WaveFormatChunk format = InterleavedFormat(tag, static_cast<uint16_t>(channels), source.sampleRate,
                                                     source.bytesPerSample, source.common.sampleSize);
    return WriteRiffHeader(out, 0) && WriteBextChunk(&bext, out) != 0 && WriteFormatChunk(out, format) &&
           WriteChunkHeader(out, "data", static_cast<uint32_t>(dataBytes));
}

}  // namespace

bool AiffWaveFits(const AiffSource& source, unsigned channels, uint32_t bextSize) {
    const uint64_t blockAlign = uint64_t{channels} * source.bytesPerSample;
    if (channels == 0 || blockAlign == 0 || blockAlign > 0xFFFF) return false;
    if (blockAlign * source.sampleRate > UINT32_MAX) return false;
    return WaveLength(bextSize, source.frames * blockAlign) <= kMaxRiffLength;
}

bool WriteAiffAsWave(ByteStream& in, const AiffSource& source, const BextChunk& bext, ByteStream& out) {
    const unsigned channels = source.common.channels;
    if (!AiffWaveFits(source, channels, bext.size())) return false;
    const uint64_t dataBytes = source.DataBytes();
    if (!WriteWaveHeaders(out, source, channels, bext, dataBytes)) return false;

    const unsigned width = source.bytesPerSample;
    const uint64_t samples = dataBytes / width;
    const uint64_t blockSamples = BlockFrames(width);
    auto buffer = Allocate(std::min(samples, blockSamples) * width + 1);
    if (!buffer) return false;
    for (uint64_t done = 0; done < samples;) {
        const uint64_t count = std::min(samples - done, blockSamples);
        const size_t bytes = static_cast<size_t>(count * width);
        if (!in.ReadExact(buffer.get(), bytes)) return false;
        AiffSamplesToWav(buffer.get(), static_cast<size_t>(count), width, source.common.coding);
        if (!out.Write(buffer.get(), bytes)) return false;
        done += count;
    }
    return FinishRiff(out, dataBytes);
}

bool SplitAiffToWaves(ByteStream& in, const AiffSource& source, BextChunk& bext, ByteStream& left,
                      ByteStream& right) {
    if (source.common.channels != 2 || !AiffWaveFits(source, 1, bext.size())) return false;
    const unsigned width = source.bytesPerSample;
    const uint64_t perChannel = source.frames * width;
    if (!WriteWaveHeaders(left, source, 1, bext, perChannel)) return false;
    RedrawStampDigits(bext);
    if (!WriteWaveHeaders(right, source, 1, bext, perChannel)) return false;

    const uint64_t blockFrames = std::min(source.frames, BlockFrames(2 * width));
    auto frames = Allocate(blockFrames * 2 * width + 1);
    auto leftBlock = Allocate(blockFrames * width + 1);
    auto rightBlock = Allocate(blockFrames * width + 1);
    if (!frames || !leftBlock || !rightBlock) return false;
    for (uint64_t done = 0; done < source.frames;) {
        const uint64_t count = std::min(source.frames - done, blockFrames);
        const auto bytes = static_cast<size_t>(count * width);
        if (!in.ReadExact(frames.get(), 2 * bytes)) return false;
        SplitStereoToWav(frames.get(), static_cast<size_t>(count), width, source.common.coding, leftBlock.get(),
                         rightBlock.get());
        if (!left.Write(leftBlock.get(), bytes) || !right.Write(rightBlock.get(), bytes)) return false;
        done += count;
    }
    return FinishRiff(left, perChannel) && FinishRiff(right, perChannel);
}

}  // namespace vantrel::legacy
