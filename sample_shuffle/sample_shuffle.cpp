#include "sample_shuffle/sample_shuffle.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#define SAMPLE_SHUFFLE_VECTORS 1
#else
#define SAMPLE_SHUFFLE_VECTORS 0
#endif

namespace sample_shuffle {
namespace {

constexpr std::size_t kGroup = 16;  // frames or samples per group: 16 x width bytes fill whole vectors

enum class Kind { deinterleave, interleave, recode };

// The shape of one group. Inputs and outputs are each one or two runs of 16-byte vectors (left and
// right samples, or frames); output byte p of the group takes input byte source(p).
template <Kind K, unsigned W, bool Reverse>
struct Shape {
    static constexpr unsigned kIn = K == Kind::recode ? W : 2 * W;
    static constexpr unsigned kFirstIn = K == Kind::interleave ? W : kIn;
    static constexpr unsigned kOut = kIn;
    static constexpr unsigned kFirstOut = K == Kind::deinterleave ? W : kOut;

    static constexpr unsigned byte(unsigned b) { return Reverse ? W - 1 - b : b; }
    static constexpr unsigned source(unsigned p) {
        if constexpr (K == Kind::deinterleave) {
            const unsigned channel = p / (16 * W), q = p % (16 * W);
            return (q / W) * 2 * W + channel * W + byte(q % W);
        } else if constexpr (K == Kind::interleave) {
            return ((p / W) % 2) * 16 * W + (p / (2 * W)) * W + byte(p % W);
        } else {
            return (p / W) * W + byte(p % W);
        }
    }
};

// For every output vector k and input vector m: the shuffle that picks k's bytes out of m.
struct Masks {
    uint8_t mask[16][16][16] = {};
    bool used[16][16] = {};
};

template <typename S>
constexpr Masks make_masks() {
    Masks masks;
    for (unsigned k = 0; k < S::kOut; ++k)
        for (unsigned b = 0; b < 16; ++b) {
            const unsigned from = S::source(16 * k + b);
            for (unsigned m = 0; m < S::kIn; ++m)
                masks.mask[k][m][b] = static_cast<uint8_t>(from / 16 == m ? from % 16 : 0x80);
            masks.used[k][from / 16] = true;
        }
    return masks;
}

// The widths with code of their own: the vector shuffles, and plain loops the compiler can unroll.
using FixedWidths = std::integer_sequence<unsigned, 1, 2, 3, 4, 8>;

// Calls body.template operator()<W>() with the width as a constant; false for a width without code
// of its own.
template <class Body, unsigned... W>
bool with_width(unsigned width, Body&& body, std::integer_sequence<unsigned, W...>) {
    return ((width == W && (body.template operator()<W>(), true)) || ...);
}

#if SAMPLE_SHUFFLE_VECTORS
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

template <typename S>
struct Runner {
    static constexpr Masks kMasks = make_masks<S>();

    template <unsigned K, unsigned M>
    static __m128i term(const __m128i* in) {
        if constexpr (kMasks.used[K][M])
            return _mm_shuffle_epi8(in[M], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMasks.mask[K][M])));
        else
            return _mm_setzero_si128();
    }

    template <unsigned K, std::size_t... M>
    static __m128i vector(const __m128i* in, std::index_sequence<M...>) {
        __m128i r = _mm_setzero_si128();
        ((r = _mm_or_si128(r, term<K, static_cast<unsigned>(M)>(in))), ...);
        return r;
    }

    template <std::size_t... K>
    static void group(const __m128i* in, __m128i flip, uint8_t* out0, uint8_t* out1, std::index_sequence<K...>) {
        ((_mm_storeu_si128(
             reinterpret_cast<__m128i*>(K < S::kFirstOut ? out0 + 16 * K : out1 + 16 * (K - S::kFirstOut)),
             _mm_xor_si128(vector<static_cast<unsigned>(K)>(in, std::make_index_sequence<S::kIn>{}), flip))),
         ...);
    }

    static void run(std::size_t groups, bool flip_top_bits, const uint8_t* in0, const uint8_t* in1, uint8_t* out0,
                    uint8_t* out1) {
        const __m128i flip = _mm_set1_epi8(flip_top_bits ? static_cast<char>(0x80) : 0);
        constexpr std::size_t kIn0Step = 16 * S::kFirstIn, kIn1Step = 16 * (S::kIn - S::kFirstIn);
        constexpr std::size_t kOut0Step = 16 * S::kFirstOut, kOut1Step = 16 * (S::kOut - S::kFirstOut);
        __m128i in[S::kIn];
        for (std::size_t g = 0; g < groups; ++g) {
            for (unsigned m = 0; m < S::kIn; ++m) {
                const uint8_t* from = m < S::kFirstIn ? in0 + g * kIn0Step + std::size_t{16} * m
                                                      : in1 + g * kIn1Step + std::size_t{16} * (m - S::kFirstIn);
                in[m] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            }
            group(in, flip, out0 + g * kOut0Step, out1 + g * kOut1Step, std::make_index_sequence<S::kOut>{});
        }
    }
};

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool have_shuffles() {
    static const bool kHave = __builtin_cpu_supports("ssse3");
    return kHave;
}

// Runs the group shuffles over the whole groups of `count`; returns how many frames (samples) they
// did: all of the groups, or none for a width without shuffles or a processor without SSSE3.
template <Kind K, bool Reverse>
std::size_t run_groups(unsigned width, std::size_t count, bool flip, const uint8_t* in0, const uint8_t* in1,
                       uint8_t* out0, uint8_t* out1) {
    const std::size_t groups = count / kGroup;
    if (groups == 0 || !have_shuffles()) return 0;
    // A single byte has no order to reverse.
    const bool ran = with_width(
        width, [&]<unsigned W>() { Runner<Shape<K, W, W != 1 && Reverse>>::run(groups, flip, in0, in1, out0, out1); },
        FixedWidths{});
    if (!ran) return 0;
    return groups * kGroup;
}
#else
template <Kind K, bool Reverse>
std::size_t run_groups(unsigned, std::size_t, bool, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*) {
    return 0;
}
#endif

// One sample recoded; `in` and `out` may be the same sample. Widths of a whole word are reversed
// as one.
template <unsigned W, bool Reverse, bool Flip>
inline void recode_one(const uint8_t* in, uint8_t* out) {
    if constexpr (Reverse && (W == 2 || W == 4 || W == 8)) {
        using Word = std::conditional_t<W == 2, uint16_t, std::conditional_t<W == 4, uint32_t, uint64_t>>;
        Word v;
        std::memcpy(&v, in, W);
        if constexpr (W == 2)
            v = __builtin_bswap16(v);
        else if constexpr (W == 4)
            v = __builtin_bswap32(v);
        else
            v = __builtin_bswap64(v);
        if constexpr (Flip) v ^= static_cast<Word>(0x8080808080808080u);
        std::memcpy(out, &v, W);
    } else {
        uint8_t sample[W];
        std::memcpy(sample, in, W);
        for (unsigned k = 0; k < W; ++k)
            out[k] = static_cast<uint8_t>(sample[Reverse ? W - 1 - k : k] ^ (Flip ? 0x80 : 0));
    }
}

// The same for a width known only at run time.
inline void recode_one(const uint8_t* in, uint8_t* out, unsigned width, Recode recode) {
    if (in != out) std::memcpy(out, in, width);
    if (recode.reverse) std::reverse(out, out + width);
    if (recode.flip)
        for (unsigned k = 0; k < width; ++k) out[k] ^= 0x80;
}

// Calls body.template operator()<W, Reverse, Flip>() with the width and the recoding as constants;
// false for a width without code of its own.
template <class Body>
bool with_fixed_width(unsigned width, Recode recode, Body&& body) {
    return with_width(
        width,
        [&]<unsigned W>() {
            if (recode.reverse && recode.flip)
                body.template operator()<W, true, true>();
            else if (recode.reverse)
                body.template operator()<W, true, false>();
            else if (recode.flip)
                body.template operator()<W, false, true>();
            else
                body.template operator()<W, false, false>();
        },
        FixedWidths{});
}

// One sample of W bytes; a 24-bit sample moves as a 4-byte word when the byte after it, in the
// source and in the destination, still belongs to the buffers and is written after it.
template <unsigned W, bool Spare>
inline void move_sample(const uint8_t* from, uint8_t* to) {
    std::memcpy(to, from, Spare && W == 3 ? 4 : W);
}

template <unsigned W>
void deinterleave_fixed(const uint8_t* frames, std::size_t count, std::span<uint8_t* const> runs) {
    const std::size_t channels = runs.size();
    // Every frame but the last: the spare byte of a run's sample is its next sample's first, and
    // the one read past a frame's last sample is the next frame's first.
    for (std::size_t f = 0; f + 1 < count; ++f, frames += channels * W)
        for (std::size_t c = 0; c < channels; ++c) move_sample<W, true>(frames + c * W, runs[c] + f * W);
    if (count > 0)
        for (std::size_t c = 0; c < channels; ++c) move_sample<W, false>(frames + c * W, runs[c] + (count - 1) * W);
}

// Frame f of every source into frame f of `frames`, in source order. A spare byte lands on the next
// sample written, in this frame or the next; never past the last frame, nor on the samples a frame
// keeps past the sources' `total`.
template <unsigned W, bool Spare>
inline void interleave_frame(std::span<const Frames> sources, std::size_t f, uint8_t* to, std::size_t total,
                             bool keeps_tail) {
    std::size_t p = 0;  // the sample's place in the frame
    for (const Frames& source : sources) {
        const std::size_t run = source.channels;
        const uint8_t* from = source.samples + f * run * W;
        for (std::size_t c = 0; c < run; ++c, ++p, from += W, to += W) {
            if (Spare && (p + 1 < total || !keeps_tail))
                move_sample<W, true>(from, to);
            else
                move_sample<W, false>(from, to);
        }
    }
}

template <unsigned W>
void interleave_fixed(std::span<const Frames> sources, std::size_t count, uint8_t* frames, std::size_t total,
                      std::size_t frame_channels) {
    const std::size_t frame_bytes = frame_channels * W;
    const bool keeps_tail = frame_channels > total;
    for (std::size_t f = 0; f + 1 < count; ++f)
        interleave_frame<W, true>(sources, f, frames + f * frame_bytes, total, keeps_tail);
    if (count > 0)
        interleave_frame<W, false>(sources, count - 1, frames + (count - 1) * frame_bytes, total, keeps_tail);
}

}  // namespace

void deinterleave_pair_plain(const uint8_t* frames, std::size_t count, unsigned width, uint8_t* left, uint8_t* right,
                             Recode recode) {
    const bool fixed = with_fixed_width(width, recode, [&]<unsigned W, bool Reverse, bool Flip>() {
        std::size_t i = 0;
        if constexpr (W == 3 && !Reverse && !Flip) {
            // Four-byte moves: each one's spare byte is the next sample's first, written after it.
            for (; i + 1 < count; ++i, frames += std::size_t{2} * W, left += W, right += W) {
                std::memcpy(left, frames, 4);
                std::memcpy(right, frames + W, 4);
            }
        }
        for (; i < count; ++i, frames += std::size_t{2} * W, left += W, right += W) {
            recode_one<W, Reverse, Flip>(frames, left);
            recode_one<W, Reverse, Flip>(frames + W, right);
        }
    });
    if (fixed) return;
    for (std::size_t i = 0; i < count; ++i, frames += std::size_t{2} * width, left += width, right += width) {
        recode_one(frames, left, width, recode);
        recode_one(frames + width, right, width, recode);
    }
}

void interleave_pair_plain(const uint8_t* left, const uint8_t* right, std::size_t count, unsigned width,
                           uint8_t* frames) {
    const bool fixed = with_fixed_width(width, {}, [&]<unsigned W, bool, bool>() {
        std::size_t i = 0;
        if constexpr (W == 3) {
            // Four-byte moves, as above; the spare byte read is the next sample's first.
            for (; i + 1 < count; ++i, frames += std::size_t{2} * W, left += W, right += W) {
                std::memcpy(frames, left, 4);
                std::memcpy(frames + W, right, 4);
            }
        }
        for (; i < count; ++i, frames += std::size_t{2} * W, left += W, right += W) {
            std::memcpy(frames, left, W);
            std::memcpy(frames + W, right, W);
        }
    });
    if (fixed) return;
    for (std::size_t i = 0; i < count; ++i, frames += std::size_t{2} * width, left += width, right += width) {
        std::memcpy(frames, left, width);
        std::memcpy(frames + width, right, width);
    }
}

void recode_samples_plain(uint8_t* data, std::size_t count, unsigned width, Recode recode) {
    if (!recode.reverse && !recode.flip) return;
    const bool fixed = with_fixed_width(width, recode, [&]<unsigned W, bool Reverse, bool Flip>() {
        for (std::size_t i = 0; i < count; ++i, data += W) recode_one<W, Reverse, Flip>(data, data);
    });
    if (fixed) return;
    for (std::size_t i = 0; i < count; ++i, data += width) recode_one(data, data, width, recode);
}

void deinterleave_pair(const uint8_t* frames, std::size_t count, unsigned width, uint8_t* left, uint8_t* right,
                       Recode recode) {
    const std::size_t done =
        recode.reverse ? run_groups<Kind::deinterleave, true>(width, count, recode.flip, frames, nullptr, left, right)
                       : run_groups<Kind::deinterleave, false>(width, count, recode.flip, frames, nullptr, left, right);
    deinterleave_pair_plain(frames + done * 2 * width, count - done, width, left + done * width, right + done * width,
                            recode);
}

void interleave_pair(const uint8_t* left, const uint8_t* right, std::size_t count, unsigned width, uint8_t* frames) {
    const std::size_t done = run_groups<Kind::interleave, false>(width, count, false, left, right, frames, nullptr);
    interleave_pair_plain(left + done * width, right + done * width, count - done, width, frames + done * 2 * width);
}

void recode_samples(uint8_t* data, std::size_t count, unsigned width, Recode recode) {
    if (!recode.reverse && !recode.flip) return;
    const std::size_t done =
        recode.reverse ? run_groups<Kind::recode, true>(width, count, recode.flip, data, nullptr, data, nullptr)
                       : run_groups<Kind::recode, false>(width, count, recode.flip, data, nullptr, data, nullptr);
    recode_samples_plain(data + done * width, count - done, width, recode);
}

void deinterleave(const uint8_t* frames, std::size_t count, unsigned width, std::span<uint8_t* const> runs) {
    const std::size_t channels = runs.size();
    if (channels == 0 || count == 0) return;
    if (channels == 1) {
        std::memcpy(runs[0], frames, count * width);
        return;
    }
    if (channels == 2) {
        deinterleave_pair(frames, count, width, runs[0], runs[1]);
        return;
    }
    if (with_width(
            width, [&]<unsigned W>() { deinterleave_fixed<W>(frames, count, runs); }, FixedWidths{}))
        return;
    for (std::size_t f = 0; f < count; ++f)
        for (std::size_t c = 0; c < channels; ++c, frames += width) std::memcpy(runs[c] + f * width, frames, width);
}

void interleave(std::span<const Frames> sources, std::size_t count, unsigned width, uint8_t* frames,
                unsigned frame_channels) {
    std::size_t total = 0;
    for (const Frames& source : sources) total += source.channels;
    if (total == 0 || count == 0) return;
    const std::size_t frame_size = std::max<std::size_t>(frame_channels, total);
    if (frame_size == total) {
        if (sources.size() == 1) {
            std::memcpy(frames, sources[0].samples, count * total * width);
            return;
        }
        if (sources.size() == 2 && sources[0].channels == 1 && sources[1].channels == 1) {
            interleave_pair(sources[0].samples, sources[1].samples, count, width, frames);
            return;
        }
    }
    if (with_width(
            width, [&]<unsigned W>() { interleave_fixed<W>(sources, count, frames, total, frame_size); },
            FixedWidths{}))
        return;
    for (std::size_t f = 0; f < count; ++f) {
        uint8_t* to = frames + f * frame_size * width;
        for (const Frames& source : sources) {
            const std::size_t run = std::size_t{source.channels} * width;
            if (run == 0) continue;
            std::memcpy(to, source.samples + f * run, run);
            to += run;
        }
    }
}

void interleave(std::span<const Frames> sources, std::size_t count, unsigned width, uint8_t* frames) {
    interleave(sources, count, width, frames, 0);
}

}  // namespace sample_shuffle
