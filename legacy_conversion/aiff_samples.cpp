#include "aiff_samples.h"

#include "sample_shuffle/sample_shuffle.h"

namespace legacy_conversion {
namespace {

// AIFF stores 8-bit samples signed, WAV unsigned: 0x80 becomes 0x00, 0x00 becomes 0x80. 'sowt'
// data is already little-endian.
sample_shuffle::Recode to_wav(unsigned width, AiffCoding coding) {
    return {coding != AiffCoding::little_endian_pcm, width == 1};
}

// Plain AIFF is big-endian: only 'sowt' data changes.
sample_shuffle::Recode to_big_endian(AiffCoding coding) { return {coding == AiffCoding::little_endian_pcm, false}; }

}  // namespace

void aiff_samples_to_wav(uint8_t* data, std::size_t count, unsigned width, AiffCoding coding) {
    sample_shuffle::recode_samples(data, count, width, to_wav(width, coding));
}

void aiff_samples_to_big_endian(uint8_t* data, std::size_t count, unsigned width, AiffCoding coding) {
    sample_shuffle::recode_samples(data, count, width, to_big_endian(coding));
}

void split_stereo_to_wav(const uint8_t* interleaved, std::size_t frames, unsigned width, AiffCoding coding,
                         uint8_t* left, uint8_t* right) {
    sample_shuffle::deinterleave_pair(interleaved, frames, width, left, right, to_wav(width, coding));
}

void split_stereo_to_aiff(const uint8_t* interleaved, std::size_t frames, unsigned width, AiffCoding coding,
                          uint8_t* left, uint8_t* right) {
    sample_shuffle::deinterleave_pair(interleaved, frames, width, left, right, to_big_endian(coding));
}

}  // namespace legacy_conversion
