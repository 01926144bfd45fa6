/*
 * Implements the grouped moves with SSSE3 byte shuffles. For each kind of move and sample width, a
 * compile-time table says which input byte lands in each output byte. A runner loads one group's
 * vectors, builds every output vector from masked shuffles of the inputs and stores it. The public
 * functions pick the runner by width at run time, and return 0 off x86-64, without SSSE3, or for
 * widths other than 1, 2, 3, 4 and 8.
 */
#include "sample_shuffle.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#define VANTREL_SHUFFLES 1
#else
#define VANTREL_SHUFFLES 0
#endif

namespace vantrel::legacy {
namespace {

// Example: with width 3 a reverse group is 48 bytes, exactly three vectors.
constexpr std::size_t kGroup = 16;  // frames or samples per group: 16 x width bytes fill whole vectors

enum class Kind { Deinterleave, Interleave, Reverse };

// The shape of one group. Inputs and outputs are each one or two runs of 16-byte vectors (left and
// right samples, or frames); output byte p of the group takes input byte Source(p).
template <Kind K, unsigned W, bool Reverse>
struct Shape {
    // A reverse group has W vectors in and W out, and a pair move has 2 x W. first_in and
    // first_out count the vectors that come from or go to the first pointer, so a width-2
    // deinterleave writes vectors 0-1 to left and 2-3 to right.
    static constexpr unsigned in = K == Kind::Reverse ? W : 2 * W;
    static constexpr unsigned first_in = K == Kind::Interleave ? W : in;
    static constexpr unsigned out = in;
    static constexpr unsigned first_out = K == Kind::Deinterleave ? W : out;

    static constexpr unsigned Byte(unsigned b) { return Reverse ? W - 1 - b : b; }
    static constexpr unsigned Source(unsigned p) {
        if constexpr (K == Kind::Deinterleave) {
            const unsigned channel = p / (16 * W), q = p % (16 * W);
            // Example, W = 2, p = 32: channel 1 and q = 0, so the source is 0 x 4 + 2 + 0 = 2, the
            // first byte of frame 0's right sample.
            return (q / W) * 2 * W + channel * W + Byte(q % W);
        } else if constexpr (K == Kind::Interleave) {
            // Example, W = 2, p = 2: the second slot of frame 0 takes the right run's first byte,
            // input byte 32.
            return ((p / W) % 2) * 16 * W + (p / (2 * W)) * W + Byte(p % W);
        } else {
            // Example, W = 3 reversed: p = 0 takes byte 2 and p = 3 takes byte 5.
            return (p / W) * W + Byte(p % W);
        }
    }
};

// For every output vector k and input vector m: the shuffle that picks k's bytes out of m.
struct Masks {
    // Indexed as [output vector][input vector][byte]; 16 covers the largest count, 2 x 8. A mask
    // byte of 0x80 makes the shuffle yield zero, so ORing the shuffles of all inputs gives each
    // output byte its one source.
    uint8_t mask[16][16][16] = {};
    bool used[16][16] = {};
};

template <typename S>
constexpr Masks MakeMasks() {
    Masks masks;
    for (unsigned k = 0; k < S::out; ++k)
        for (unsigned b = 0; b < 16; ++b) {
            const unsigned from = S::Source(16 * k + b);
            for (unsigned m = 0; m < S::in; ++m) masks.mask[k][m][b] = from / 16 == m ? from % 16 : 0x80;
            // used marks the inputs that feed output k; all other inputs contribute nothing to it.
            masks.used[k][from / 16] = true;
        }
    return masks;
}

#if VANTREL_SHUFFLES
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

template <typename S>
struct Runner {
    // Built at compile time, so the if constexpr in Term drops every input vector that contributes
    // nothing.
    static constexpr Masks masks = MakeMasks<S>();

    template <unsigned k, unsigned m>
    static __m128i Term(const __m128i* in) {
        if constexpr (masks.used[k][m])
            return _mm_shuffle_epi8(in[m], _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.mask[k][m])));
        else
            return _mm_setzero_si128();
    }

    template <unsigned k, std::size_t... m>
    static __m128i Vector(const __m128i* in, std::index_sequence<m...>) {
        __m128i r = _mm_setzero_si128();
        ((r = _mm_or_si128(r, Term<k, static_cast<unsigned>(m)>(in))), ...);
        return r;
    }

    template <std::size_t... k>
    static void Group(const __m128i* in, __m128i flip, uint8_t* out0, uint8_t* out1, std::index_sequence<k...>) {
        ((_mm_storeu_si128(
             reinterpret_cast<__m128i*>(k < S::first_out ? out0 + 16 * k : out1 + 16 * (k - S::first_out)),
             _mm_xor_si128(Vector<static_cast<unsigned>(k)>(in, std::make_index_sequence<S::in>{}), flip))),
         ...);
    }

    static void Run(std::size_t groups, bool flip_top_bits, const uint8_t* in0, const uint8_t* in1, uint8_t* out0,
                    uint8_t* out1) {
        const __m128i flip = _mm_set1_epi8(flip_top_bits ? static_cast<char>(0x80) : 0);
        // Per-group strides of each pointer; a side with no vectors steps by 0.
        constexpr std::size_t in0_step = 16 * S::first_in, in1_step = 16 * (S::in - S::first_in);
        constexpr std::size_t out0_step = 16 * S::first_out, out1_step = 16 * (S::out - S::first_out);
        __m128i in[S::in];
        for (std::size_t g = 0; g < groups; ++g) {
            // All of a group's inputs are loaded before any output is stored, which lets
            // FastReverseSamples work in place.
            for (unsigned m = 0; m < S::in; ++m) {
                const uint8_t* from =
                    m < S::first_in ? in0 + g * in0_step + 16 * m : in1 + g * in1_step + 16 * (m - S::first_in);
                in[m] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            }
            Group(in, flip, out0 + g * out0_step, out1 + g * out1_step, std::make_index_sequence<S::out>{});
        }
    }
};

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool HaveShuffles() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

// Runs the group shuffle for the width; false for widths without one.
template <Kind K, bool Reverse>
bool RunFor(unsigned width, std::size_t groups, bool flip, const uint8_t* in0, const uint8_t* in1, uint8_t* out0,
            uint8_t* out1) {
    if (!HaveShuffles()) return false;
    switch (width) {
        case 1:
            // A one-byte sample has nothing to reverse, so width 1 never reverses and only the
            // flip applies.
            Runner<Shape<K, 1, false>>::Run(groups, flip, in0, in1, out0, out1);
            return true;
        case 2:
            Runner<Shape<K, 2, Reverse>>::Run(groups, flip, in0, in1, out0, out1);
            return true;
        case 3:
            Runner<Shape<K, 3, Reverse>>::Run(groups, flip, in0, in1, out0, out1);
            return true;
        case 4:
            Runner<Shape<K, 4, Reverse>>::Run(groups, flip, in0, in1, out0, out1);
            return true;
        case 8:
            Runner<Shape<K, 8, Reverse>>::Run(groups, flip, in0, in1, out0, out1);
            return true;
        default:
            return false;
    }
}
#else
template <Kind K, bool Reverse>
bool RunFor(unsigned, std::size_t, bool, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) {
    return false;
}
#endif

}  // namespace

std::size_t FastDeinterleavePair(const uint8_t* frames, std::size_t count, unsigned width, bool reverse, bool flip,
                                 uint8_t* left, uint8_t* right) {
    const std::size_t groups = count / kGroup;
    const bool done = reverse ? RunFor<Kind::Deinterleave, true>(width, groups, flip, frames, nullptr, left, right)
                              : RunFor<Kind::Deinterleave, false>(width, groups, flip, frames, nullptr, left, right);
    // Only whole groups are handled: a count of 37 gives 2 groups and returns 32, leaving 5 to the
    // caller. The result is 0 when no runner ran.
    return done ? groups * kGroup : 0;
}

std::size_t FastInterleavePair(const uint8_t* left, const uint8_t* right, std::size_t count, unsigned width,
                               uint8_t* frames) {
    const std::size_t groups = count / kGroup;
    return RunFor<Kind::Interleave, false>(width, groups, false, left, right, frames, nullptr) ? groups * kGroup : 0;
}

std::size_t FastReverseSamples(uint8_t* data, std::size_t count, unsigned width, bool flip) {
    const std::size_t groups = count / kGroup;
    return RunFor<Kind::Reverse, true>(width, groups, flip, data, nullptr, data, nullptr) ? groups * kGroup : 0;
}

}  // namespace vantrel::legacy
