#include "triple_dat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "block_size.h"
#include "byte_stream.h"
#include "wave_format.h"

namespace vantrel::legacy {
namespace {

constexpr uint64_t kBytesPerSample = 2;
// One pair of blocks: channel 1's samples, then as many of channel 2.
constexpr uint64_t kPairBytes = 2 * kTdmBlockSamples * kBytesPerSample;
// Whole pairs read per system call.
constexpr uint64_t kPairsPerRead = std::max<uint64_t>(1, kBlockBytes / kPairBytes);

uint16_t ChannelCount(bool stereo) { return stereo ? 2 : 1; }

bool WriteHeader(ByteStream& out, uint32_t sampleRate, uint64_t frames, bool stereo) {
    const uint16_t channels = ChannelCount(stereo);
    const auto dataSize = static_cast<uint32_t>(frames * channels * kBytesPerSample);
    const WaveFormatChunk format = InterleavedFormat(kWaveFormatPcm, channels, sampleRate, kBytesPerSample, 16);
    return WriteRiffHeader(out, kTdmHeaderSize - 8 + dataSize) && WriteFormatChunk(out, format) &&
           WriteChunkHeader(out, "data", dataSize);
}

bool CopyMono(ByteStream& in, ByteStream& out, uint64_t frames, std::vector<uint8_t>& buffer) {
    for (uint64_t left = frames * kBytesPerSample; left > 0;) {
        const auto piece = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        if (!in.ReadExact(buffer.data(), piece) || !out.Write(buffer.data(), piece)) return false;
        left -= piece;
    }
    return true;
}

// Turns `samples` samples of channel 1 followed by as many of channel 2 into frames.
void InterleaveRun(const uint8_t* run, size_t samples, uint8_t* frames) {
    const uint8_t* second = run + samples * kBytesPerSample;
    for (size_t i = 0; i < samples; ++i) {
        std::memcpy(frames + 4 * i, run + 2 * i, 2);
        std::memcpy(frames + 4 * i + 2, second + 2 * i, 2);
    }
}

// Reads `pairs` whole block pairs, or one last pair of `samples` samples each, and writes frames.
bool CopyStereoPairs(ByteStream& in, ByteStream& out, uint64_t pairs, size_t samples, std::vector<uint8_t>& runs,
                     std::vector<uint8_t>& frames) {
    const size_t pair_bytes = 2 * samples * kBytesPerSample;
    const auto bytes = static_cast<size_t>(pairs * pair_bytes);
    if (!in.ReadExact(runs.data(), bytes)) return false;
    for (uint64_t p = 0; p < pairs; ++p)
        InterleaveRun(runs.data() + p * pair_bytes, samples, frames.data() + p * pair_bytes);
    return out.Write(frames.data(), bytes);
}

}  // namespace

uint64_t TdmFrames(uint64_t length, bool stereo) {
    const uint64_t samples = length / kBytesPerSample;
    return stereo ? samples / 2 : samples;
}

bool TdmWaveFits(uint64_t frames, uint32_t sampleRate, bool stereo) {
    const uint64_t blockAlign = ChannelCount(stereo) * kBytesPerSample;
    return sampleRate > 0 && uint64_t{sampleRate} * blockAlign <= UINT32_MAX &&
           kTdmHeaderSize + frames * blockAlign <= kMaxRiffLength;
}

bool WriteTdmWave(ByteStream& in, ByteStream& out, uint32_t sampleRate, uint64_t frames, bool stereo) {
    if (!TdmWaveFits(frames, sampleRate, stereo) || !WriteHeader(out, sampleRate, frames, stereo)) return false;
    std::vector<uint8_t> runs(kPairsPerRead * kPairBytes);
    if (!stereo) return CopyMono(in, out, frames, runs) && out.Flush();

    std::vector<uint8_t> interleaved(runs.size());
    for (uint64_t pairs = frames / kTdmBlockSamples; pairs > 0;) {
        const uint64_t count = std::min(pairs, kPairsPerRead);
        if (!CopyStereoPairs(in, out, count, kTdmBlockSamples, runs, interleaved)) return false;
        pairs -= count;
    }
    const auto rest = static_cast<size_t>(frames % kTdmBlockSamples);
    return CopyStereoPairs(in, out, 1, rest, runs, interleaved) && out.Flush();
}

}  // namespace vantrel::legacy
