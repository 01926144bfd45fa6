#include "triple_dat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "byte_order.h"
#include "byte_stream.h"

namespace vantrel::legacy {
namespace {

constexpr uint64_t kBytesPerSample = 2;
constexpr uint64_t kBlockBytes = kTdmBlockSamples * kBytesPerSample;

uint32_t ChannelCount(bool stereo) { return stereo ? 2 : 1; }

bool WriteHeader(ByteStream& out, uint32_t sampleRate, uint64_t frames, bool stereo) {
    const uint32_t channels = ChannelCount(stereo);
    const uint32_t blockAlign = channels * kBytesPerSample;
    const auto dataSize = static_cast<uint32_t>(frames * blockAlign);
    uint8_t h[kTdmHeaderSize];
    std::memcpy(h, "RIFF", 4);
    WriteUInt32LE(dataSize + 36, h + 4);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    WriteUInt32LE(16, h + 16);
    WriteUInt16LE(1, h + 20);
    WriteUInt16LE(static_cast<uint16_t>(channels), h + 22);
    WriteUInt32LE(sampleRate, h + 24);
    WriteUInt32LE(sampleRate * blockAlign, h + 28);
    WriteUInt16LE(static_cast<uint16_t>(blockAlign), h + 32);
    WriteUInt16LE(16, h + 34);
    std::memcpy(h + 36, "data", 4);
    WriteUInt32LE(dataSize, h + 40);
    return out.Write(h, sizeof h);
}

bool CopyMono(ByteStream& in, ByteStream& out, uint64_t frames, std::vector<uint8_t>& buffer) {
    for (uint64_t left = frames * kBytesPerSample; left > 0;) {
        const auto piece = static_cast<size_t>(std::min(left, kBlockBytes));
        if (!in.ReadExact(buffer.data(), piece) || !out.Write(buffer.data(), piece)) return false;
        left -= piece;
    }
    return true;
}

// Reads `samples` samples of channel 1, then as many of channel 2, and writes them as frames.
bool CopyStereoPair(ByteStream& in, ByteStream& out, size_t samples, std::vector<uint8_t>& first,
                    std::vector<uint8_t>& second, std::vector<uint8_t>& frames) {
    const size_t bytes = samples * kBytesPerSample;
    if (!in.ReadExact(first.data(), bytes) || !in.ReadExact(second.data(), bytes)) return false;
    for (size_t i = 0; i < samples; ++i) {
        std::memcpy(&frames[4 * i], &first[2 * i], 2);
        std::memcpy(&frames[4 * i + 2], &second[2 * i], 2);
    }
    return out.Write(frames.data(), 2 * bytes);
}

}  // namespace

uint64_t TdmFrames(uint64_t length, bool stereo) {
    const uint64_t samples = length / kBytesPerSample;
    return stereo ? samples / 2 : samples;
}

bool TdmWaveFits(uint64_t frames, uint32_t sampleRate, bool stereo) {
    const uint64_t blockAlign = ChannelCount(stereo) * kBytesPerSample;
    return sampleRate > 0 && uint64_t{sampleRate} * blockAlign <= UINT32_MAX &&
           frames * blockAlign <= UINT32_MAX - 36u;
}

bool WriteTdmWave(ByteStream& in, ByteStream& out, uint32_t sampleRate, uint64_t frames, bool stereo) {
    if (!TdmWaveFits(frames, sampleRate, stereo) || !WriteHeader(out, sampleRate, frames, stereo)) return false;
    std::vector<uint8_t> first(kBlockBytes);
    if (!stereo) return CopyMono(in, out, frames, first) && out.Flush();

    std::vector<uint8_t> second(kBlockBytes);
    std::vector<uint8_t> interleaved(2 * kBlockBytes);
    for (uint64_t block = 0; block < frames / kTdmBlockSamples; ++block)
        if (!CopyStereoPair(in, out, kTdmBlockSamples, first, second, interleaved)) return false;
    const auto rest = static_cast<size_t>(frames % kTdmBlockSamples);
    return CopyStereoPair(in, out, rest, first, second, interleaved) && out.Flush();
}

}  // namespace vantrel::legacy
