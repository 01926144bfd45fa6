/*
 * Turns float or double samples into the 32-bit integers that a FLAC or ALAC encoder would store,
 * and keeps an order-sensitive checksum of such integers. Conversion takes its depth from
 * lossless_bits, scales by 2^(bits-1), clips at full scale, rounds, and shifts the result into the
 * top bits. SampleDigest masks each sample to the same depth before hashing, so digests taken of
 * the encoder's input and of the decoded file can be compared with ==.
 */
#include "lossless_check.h"

#include <sndfile.h>

#include <cmath>
#include <type_traits>

namespace talvorn::dspfile {

namespace {

bool is_flac(int format) { return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC; }

// FLAC rounds at its own depth; ALAC rounds at 32 bits and its encoder keeps the top bits. Both
// clip at full scale. The sums are done in the precision of the samples handed, as libsndfile's.
template <typename Sample>
void convert(const Sample* from, int* to, std::size_t count, int format) {
    // Every format that is not FLAC, ALAC included, is converted at 32 bits.
    const int bits = is_flac(format) ? lossless_bits(format) : 32;
    const Sample scale = static_cast<Sample>(std::ldexp(1.0, bits - 1));
    // At 32 bits the ceiling is the largest int converted to Sample, not scale - 1.
    const Sample top = bits == 32 ? static_cast<Sample>(0x7FFFFFFF) : scale - 1;
    const int shift = 32 - bits;
    // At 16 bits: scale 32768, top 32767, largest 32767, smallest -32768, shift 16; a sample of
    // 0.5 scales to 16384 and is stored as 0x40000000.
    const int64_t largest = (int64_t{1} << (bits - 1)) - 1;
    const int64_t smallest = -(int64_t{1} << (bits - 1));
    for (std::size_t i = 0; i < count; ++i) {
        const Sample scaled = from[i] * scale;
        int64_t value;
        // Clipping comes before rounding so that lrint never sees a value outside the codec's
        // range; 1.0 at 16 bits scales to 32768, which is at or above top and gives 32767.
        if (scaled >= top)
            value = largest;
        else if (scaled <= -scale)
            value = smallest;
        else
            value = std::is_same_v<Sample, float> ? std::lrintf(static_cast<float>(scaled))
                                                  : std::lrint(static_cast<double>(scaled));
        // The shift is done on uint32_t, so negative values move into the top bits as their
        // two's-complement pattern: -1 at 16 bits becomes 0xFFFF0000.
        to[i] = static_cast<int>(static_cast<uint32_t>(value) << shift);
    }
}

}  // namespace

int alac_bits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_ALAC_16:
            return 16;
        case SF_FORMAT_ALAC_20:
            return 20;
        case SF_FORMAT_ALAC_24:
            return 24;
        case SF_FORMAT_ALAC_32:
            return 32;
        default:
            return 0;
    }
}

int lossless_bits(int format) {
    // alac_bits returns 0 for anything but ALAC, and only then is FLAC's depth looked up.
    if (const int bits = alac_bits(format); bits != 0) return bits;
    if (!is_flac(format)) return 0;
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
            return 8;
        case SF_FORMAT_PCM_16:
            return 16;
        case SF_FORMAT_PCM_24:
            return 24;
        default:
            return 0;
    }
}

void to_lossless_ints(const float* from, int* to, std::size_t count, int format) { convert(from, to, count, format); }
void to_lossless_ints(const double* from, int* to, std::size_t count, int format) { convert(from, to, count, format); }

// The mask keeps only the top bits: 16 bits gives 0xFFFF0000, and 0 or 32 and above keep all 32.
SampleDigest::SampleDigest(int bits)
    : mask_(bits >= 32 || bits <= 0 ? 0xFFFFFFFFu : ~((uint32_t{1} << (32 - bits)) - 1)) {}

void SampleDigest::add(const int* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) add_one(static_cast<uint32_t>(samples[i]));
    // The count takes part in ==, so two runs with equal hashes but different lengths still
    // differ.
    samples_ += count;
}

void SampleDigest::add(const short* samples, std::size_t count) {
    // Shorts are sign-extended and moved into the top 16 bits, so they hash the same as ints that
    // carry a 16-bit sample.
    for (std::size_t i = 0; i < count; ++i) add_one(static_cast<uint32_t>(static_cast<int>(samples[i])) << 16);
    samples_ += count;
}

}  // namespace talvorn::dspfile
