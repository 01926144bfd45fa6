/*
 * Splits interleaved 24-bit stereo into left and right byte planes and joins them back, 16 frames
 * (96 bytes) at a time, with SSSE3 byte shuffles. Both sets of masks are computed at compile time.
 * gather shuffles each of the six input registers with its own mask and ORs the results, so every
 * output byte comes from the one register that holds it. has_ssse3 checks the processor once.
 * Without SSSE3, or off x86-64, both entry points return 0; otherwise the count returned is the
 * largest multiple of 16 not above frames.
 */
#include "pcm24_shuffle.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace dsp {

#if defined(__x86_64__)

namespace {

// 16 frames of 24-bit stereo are 96 bytes: six 16-byte registers interleaved, three per plane.
// masks[out][in] picks, for each byte of output register out, its byte in input register in
// (0x80, which selects zero, where that byte lives in another register).
struct shuffle_masks {
    // Aligned to 16 bytes because gather reads each mask with _mm_load_si128, which needs that
    // alignment.
    alignas(16) unsigned char bytes[6][6][16];
};

constexpr shuffle_masks make_split_masks() {
    shuffle_masks t{};
    for (int out = 0; out < 6; ++out) {  // 0-2: left plane, 3-5: right plane
        const int side = out / 3;
        for (int in = 0; in < 6; ++in)
            for (int j = 0; j < 16; ++j) {
                const int position = 16 * (out % 3) + j;  // byte within the plane's 48 bytes
                // Worked example: out 3 (right plane, side 1), j 0 gives position 0 and source
                // 0+3+0 = 3, the first byte of frame 0's right sample, in input register 0 at byte
                // 3. Out 0, j 5 gives frame 1's last left byte, source 6+0+2 = 8.
                const int source = 6 * (position / 3) + 3 * side + position % 3;
                t.bytes[out][in][j] = source / 16 == in ? static_cast<unsigned char>(source % 16) : 0x80;
            }
    }
    return t;
}

constexpr shuffle_masks make_join_masks() {
    shuffle_masks t{};
    for (int out = 0; out < 6; ++out)
        for (int in = 0; in < 6; ++in)  // 0-2: left plane, 3-5: right plane
            for (int j = 0; j < 16; ++j) {
                const int position = 16 * out + j;  // byte within the 96 interleaved bytes
                const int frame = position / 6, within = position % 6;
                const int side = within / 3;
                const int source = 3 * frame + within % 3;  // byte within that plane's 48 bytes
                // Worked example: out 1, j 2 gives position 18, frame 3, within 0 (left), source
                // 9, so register 0 byte 9.
                const int reg = 3 * side + source / 16;
                t.bytes[out][in][j] = reg == in ? static_cast<unsigned char>(source % 16) : 0x80;
            }
    return t;
}

constexpr shuffle_masks split_masks = make_split_masks();
constexpr shuffle_masks join_masks = make_join_masks();

// The OR is correct because each byte's mask is 0x80 in every register but its own, and those
// shuffles yield zero there.
__attribute__((target("ssse3"))) inline __m128i gather(const __m128i (&in)[6], const shuffle_masks& masks, int out) {
    __m128i result = _mm_setzero_si128();
#pragma GCC unroll 6
    for (int r = 0; r < 6; ++r)
        result = _mm_or_si128(
            result, _mm_shuffle_epi8(in[r], _mm_load_si128(reinterpret_cast<const __m128i*>(masks.bytes[out][r]))));
    return result;
}

__attribute__((target("ssse3"))) std::size_t split_ssse3(const unsigned char* from, unsigned char* left,
                                                         unsigned char* right, std::size_t frames) {
    std::size_t f = 0;
    // A tail of fewer than 16 frames is left for the caller. The interleaved pointer advances 96
    // bytes and each plane pointer 48.
    for (; f + 16 <= frames; f += 16, from += 96, left += 48, right += 48) {
        __m128i in[6];
#pragma GCC unroll 6
        for (int r = 0; r < 6; ++r) in[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * r));
#pragma GCC unroll 3
        for (int out = 0; out < 3; ++out) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(left + 16 * out), gather(in, split_masks, out));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(right + 16 * out), gather(in, split_masks, out + 3));
        }
    }
    return f;
}

__attribute__((target("ssse3"))) std::size_t join_ssse3(const unsigned char* left, const unsigned char* right,
                                                        unsigned char* to, std::size_t frames) {
    std::size_t f = 0;
    for (; f + 16 <= frames; f += 16, left += 48, right += 48, to += 96) {
        __m128i in[6];
#pragma GCC unroll 3
        for (int r = 0; r < 3; ++r) {
            in[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + 16 * r));
            in[r + 3] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + 16 * r));
        }
#pragma GCC unroll 6
        for (int out = 0; out < 6; ++out)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * out), gather(in, join_masks, out));
    }
    return f;
}

bool has_ssse3() {
    // A static local, so the CPU query runs once and its initialisation is thread-safe.
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

}  // namespace

std::size_t deinterleave_pcm24_stereo(const unsigned char* from, unsigned char* left, unsigned char* right,
                                      std::size_t frames) {
    return has_ssse3() ? split_ssse3(from, left, right, frames) : 0;
}

std::size_t interleave_pcm24_stereo(const unsigned char* left, const unsigned char* right, unsigned char* to,
                                    std::size_t frames) {
    return has_ssse3() ? join_ssse3(left, right, to, frames) : 0;
}

#else

// Off x86-64 no frames are handled, so the caller moves every frame.
std::size_t deinterleave_pcm24_stereo(const unsigned char*, unsigned char*, unsigned char*, std::size_t) { return 0; }
std::size_t interleave_pcm24_stereo(const unsigned char*, const unsigned char*, unsigned char*, std::size_t) {
    return 0;
}

#endif

}  // namespace dsp
