#include "aiff_samples.h"

#include "sample_shuffle/sample_shuffle.h"

namespace vantrel::legacy {
namespace {

// AIFF stores 8-bit samples signed, WAV unsigned: 0x80 becomes 0x00, 0x00 becomes 0x80. 'sowt'
// data is already little-endian.
sample_shuffle::Recode ToWav(unsigned width, AiffCoding coding) {
    return {coding != AiffCoding::LittleEndianPcm, width == 1};
}

// Plain AIFF is big-endian: only 'sowt' data changes.
sample_shuffle::Recode ToBigEndian(AiffCoding coding) { return {coding == AiffCoding::LittleEndianPcm, false}; }

}  // namespace

void AiffSamplesToWav(uint8_t* data, std::size_t count, unsigned width, AiffCoding coding) {
    sample_shuffle::recode_samples(data, count, width, ToWav(width, coding));
}

void AiffSamplesToBigEndian(uint8_t* data, std::size_t count, unsigned width, AiffCoding coding) {
    sample_shuffle::recode_samples(data, count, width, ToBigEndian(coding));
}

void SplitStereoToWav(const uint8_t* interleaved, std::size_t frames, unsigned width, AiffCoding coding, uint8_t* left,
                      uint8_t* right) {
    sample_shuffle::deinterleave_pair(interleaved, frames, width, left, right, ToWav(width, coding));
}

void SplitStereoToAiff(const uint8_t* interleaved, std::size_t frames, unsigned width, AiffCoding coding, uint8_t* left,
                       uint8_t* right) {
    sample_shuffle::deinterleave_pair(interleaved, frames, width, left, right, ToBigEndian(coding));
}

}  // namespace vantrel::legacy
