// TripleDAT raw audio (headerless 16-bit samples) wrapped in a canonical 44-byte WAV header.
// Mono files hold one sample after another; stereo files alternate blocks of 8192 samples of
// channel 1 and channel 2, the last pair of blocks holding the rest of the frames.
#pragma once

#include <cstdint>

namespace legacy_conversion {

class ByteStream;

inline constexpr uint32_t kTdmHeaderSize = 44;
inline constexpr uint64_t kTdmBlockSamples = 8192;

// Whole frames in a TripleDAT file of `length` bytes; bytes past the last whole frame are ignored.
uint64_t tdm_frames(uint64_t length, bool stereo);

// Whether `frames` frames and the rate fit the 32-bit sizes and byte rate of the WAV header.
bool tdm_wave_fits(uint64_t frames, uint32_t sample_rate, bool stereo);

// Writes the 44-byte header and the frames, interleaving the stereo blocks. False when the
// output would not fit, a read comes up short or a write fails.
bool write_tdm_wave(ByteStream& in, ByteStream& out, uint32_t sample_rate, uint64_t frames, bool stereo);

}  // namespace legacy_conversion
