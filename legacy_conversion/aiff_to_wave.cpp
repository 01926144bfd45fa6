#include "aiff_to_wave.h"

#include <algorithm>
#include <memory>
#include <new>

#include "aiff_samples.h"
#include "bext_chunk.h"
#include "block_reader.h"
#include "block_size.h"
#include "byte_stream.h"
#include "wave_format.h"

namespace vantrel::legacy {
namespace {

// RIFF header, bext, fmt and data header in front of `dataBytes` of samples (and their pad).
uint64_t WaveLength(uint32_t bextSize, uint64_t dataBytes) {
    return 12 + ChunkLength(bextSize) + ChunkLength(kWaveFormatSize) + ChunkLength(dataBytes);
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
    const uint64_t blockSamples = std::min(samples, BlockFrames(width));
    BlockReader reader(in, samples * width, static_cast<size_t>(blockSamples * width));
    for (uint64_t done = 0; done < samples;) {
        size_t bytes = 0;
        uint8_t* block = reader.Next(bytes);
        if (block == nullptr) return false;
        const uint64_t count = bytes / width;
        AiffSamplesToWav(block, static_cast<size_t>(count), width, source.common.coding);
        if (!out.Write(block, bytes)) return false;
        done += count;
    }
    return FinishRiff(out, dataBytes);
}

bool SplitAiffToWaves(ByteStream& in, const AiffSource& source, BextChunk& bext, ByteStream& left, ByteStream& right) {
    if (source.common.channels != 2 || !AiffWaveFits(source, 1, bext.size())) return false;
    const unsigned width = source.bytesPerSample;
    const uint64_t perChannel = source.frames * width;
    if (!WriteWaveHeaders(left, source, 1, bext, perChannel)) return false;
    RedrawStampDigits(bext);
    if (!WriteWaveHeaders(right, source, 1, bext, perChannel)) return false;

    const uint64_t blockFrames = std::min(source.frames, BlockFrames(2 * width));
    auto leftBlock = Allocate(blockFrames * width + 1);
    auto rightBlock = Allocate(blockFrames * width + 1);
    if (!leftBlock || !rightBlock) return false;
    BlockReader reader(in, source.frames * 2 * width, static_cast<size_t>(blockFrames * 2 * width));
    for (uint64_t done = 0; done < source.frames;) {
        size_t frameBytes = 0;
        const uint8_t* frames = reader.Next(frameBytes);
        if (frames == nullptr) return false;
        const uint64_t count = frameBytes / (2 * width);
        const auto bytes = static_cast<size_t>(count * width);
        SplitStereoToWav(frames, static_cast<size_t>(count), width, source.common.coding, leftBlock.get(),
                         rightBlock.get());
        if (!left.Write(leftBlock.get(), bytes) || !right.Write(rightBlock.get(), bytes)) return false;
        done += count;
    }
    return FinishRiff(left, perChannel) && FinishRiff(right, perChannel);
}

}  // namespace vantrel::legacy
