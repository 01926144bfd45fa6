/*
 * Writes TripleDAT audio as a WAV file: a PCM header sized from the frame count, then the samples.
 * Mono samples are copied straight through. Stereo data is read as runs of channel-1 then
 * channel-2 blocks and interleaved pair by pair into frames. One pair of scratch buffers, sized
 * for kPairsPerRead pairs, serves every read.
 */
#include "triple_dat.h"

#include <algorithm>
#include <vector>

#include "block_size.h"
#include "byte_stream.h"
#include "sample_shuffle/sample_shuffle.h"
#include "wave_format.h"

namespace legacy_conversion {
namespace {

constexpr uint64_t kBytesPerSample = 2;
// One pair of blocks: channel 1's samples, then as many of channel 2.
constexpr uint64_t kPairBytes = 2 * kTdmBlockSamples * kBytesPerSample;
// Whole pairs read per system call.
constexpr uint64_t kPairsPerRead = std::max<uint64_t>(1, kBlockBytes / kPairBytes);

uint16_t channel_count(bool stereo) { return stereo ? 2 : 1; }

bool write_header(ByteStream& out, uint32_t sample_rate, uint64_t frames, bool stereo) {
    const uint16_t channels = channel_count(stereo);
    // The 32-bit cast holds because write_tdm_wave checks tdm_wave_fits before calling this.
    const auto data_size = static_cast<uint32_t>(frames * channels * kBytesPerSample);
    const WaveFormatChunk format = interleaved_format(kWaveFormatPcm, channels, sample_rate, kBytesPerSample, 16);
    // The RIFF size counts everything after its first eight bytes: the remaining 36 header bytes
    // plus the data.
    return write_riff_header(out, kTdmHeaderSize - 8 + data_size) && write_format_chunk(out, format) &&
           write_chunk_header(out, "data", data_size);
}

bool copy_mono(ByteStream& in, ByteStream& out, uint64_t frames, std::vector<uint8_t>& buffer) {
    // Mono reuses the pair buffer, copying frames x 2 bytes in pieces no larger than it.
    for (uint64_t left = frames * kBytesPerSample; left > 0;) {
        const auto piece = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        if (!in.read_exact(buffer.data(), piece) || !out.write(buffer.data(), piece)) return false;
        left -= piece;
    }
    return true;
}

// Turns `samples` samples of channel 1 followed by as many of channel 2 into frames.
void interleave_run(const uint8_t* run, size_t samples, uint8_t* frames) {
    sample_shuffle::interleave_pair(run, run + samples * kBytesPerSample, samples, kBytesPerSample, frames);
}

// Reads `pairs` whole block pairs, or one last pair of `samples` samples each, and writes frames.
bool copy_stereo_pairs(ByteStream& in, ByteStream& out, uint64_t pairs, size_t samples, std::vector<uint8_t>& runs,
                       std::vector<uint8_t>& frames) {
    // A last pair of fewer samples uses the same layout, with channel 2 starting right after
    // channel 1's samples.
    const size_t pair_bytes = 2 * samples * kBytesPerSample;
    const auto bytes = static_cast<size_t>(pairs * pair_bytes);
    if (!in.read_exact(runs.data(), bytes)) return false;
    for (uint64_t p = 0; p < pairs; ++p)
        interleave_run(runs.data() + p * pair_bytes, samples, frames.data() + p * pair_bytes);
    return out.write(frames.data(), bytes);
}

}  // namespace

uint64_t tdm_frames(uint64_t length, bool stereo) {
    const uint64_t samples = length / kBytesPerSample;
    return stereo ? samples / 2 : samples;
}

bool tdm_wave_fits(uint64_t frames, uint32_t sample_rate, bool stereo) {
    const uint64_t block_align = channel_count(stereo) * kBytesPerSample;
    return sample_rate > 0 && uint64_t{sample_rate} * block_align <= UINT32_MAX &&
           kTdmHeaderSize + frames * block_align <= kMaxRiffLength;
}

bool write_tdm_wave(ByteStream& in, ByteStream& out, uint32_t sample_rate, uint64_t frames, bool stereo) {
    if (!tdm_wave_fits(frames, sample_rate, stereo) || !write_header(out, sample_rate, frames, stereo)) return false;
    std::vector<uint8_t> runs(kPairsPerRead * kPairBytes);
    if (!stereo) return copy_mono(in, out, frames, runs) && out.flush();

    std::vector<uint8_t> interleaved(runs.size());
    // Example: 20000 stereo frames give 2 full pairs (16384 frames), then a last pair of 3616
    // samples per channel.
    for (uint64_t pairs = frames / kTdmBlockSamples; pairs > 0;) {
        const uint64_t count = std::min(pairs, kPairsPerRead);
        if (!copy_stereo_pairs(in, out, count, kTdmBlockSamples, runs, interleaved)) return false;
        pairs -= count;
    }
    const auto rest = static_cast<size_t>(frames % kTdmBlockSamples);
    // When frames is a multiple of 8192, rest is 0 and this last call asks for 0 bytes.
    return copy_stereo_pairs(in, out, 1, rest, runs, interleaved) && out.flush();
}

}  // namespace legacy_conversion
