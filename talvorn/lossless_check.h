// A lossless codec held to its word: the samples handed to libsndfile for a FLAC or ALAC output go
// into a running checksum, and the read-back decodes the finished file into another one; the two
// must agree.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvorn::dspfile {

// The sample width of an ALAC encoding, 0 for any other encoding.
int alac_bits(int format);
// Bits per sample that a lossless codec (FLAC, ALAC) of this format keeps; 0 for every other one.
int lossless_bits(int format);

// Floats as the lossless codec of `format` stores them: 32-bit ints with the sample in their top
// bits, rounded and clipped at full scale as libsndfile's own conversion for that codec does, so
// that the file written is the one libsndfile would write from the floats.
void to_lossless_ints(const float* from, int* to, std::size_t count, int format);
void to_lossless_ints(const double* from, int* to, std::size_t count, int format);

// An order-sensitive checksum of samples (32-bit ints with the sample in their top bits), each cut
// to the codec's bits.
class SampleDigest {
public:
    explicit SampleDigest(int bits = 32);
    void add(const int* samples, std::size_t count);
    void add(const short* samples, std::size_t count);
    uint64_t samples() const { return samples_; }
    bool operator==(const SampleDigest& other) const { return samples_ == other.samples_ && hash_ == other.hash_; }

private:
    void add_one(uint32_t sample) {
        hash_ = (hash_ ^ (sample & mask_)) * 0x100000001B3ull;
        hash_ ^= hash_ >> 29;
    }
    uint32_t mask_;
    uint64_t hash_ = 0xCBF29CE484222325ull;
    uint64_t samples_ = 0;
};

}  // namespace talvorn::dspfile
