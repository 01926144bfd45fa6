/*
 * Copies fixed-width samples between interleaved frames and separate channel buffers without
 * interpreting them. Widths 1, 2, 3, 4 and 8 go through template instances, and any other width
 * uses the same loop with a runtime width. The pair functions let FastDeinterleavePair and
 * FastInterleavePair handle the first frames, by the count they return, and finish the rest here.
 */
#include "wave_samples.h"

#include <cstring>

#include "sample_shuffle.h"

namespace vantrel::legacy {
namespace {

// A fixed width lets the compiler turn each sample copy into plain moves.
template <unsigned Width>
void Gather(const uint8_t* in, size_t frames, size_t stride, uint8_t* out) {
    for (size_t i = 0; i < frames; ++i) std::memcpy(out + i * Width, in + i * stride, Width);
}

template <unsigned Width>
void Interleave(const uint8_t* left, const uint8_t* right, size_t frames, uint8_t* out) {
    for (size_t i = 0; i < frames; ++i) {
        std::memcpy(out + 2 * i * Width, left + i * Width, Width);
        std::memcpy(out + (2 * i + 1) * Width, right + i * Width, Width);
    }
}

}  // namespace

void GatherSamples(const uint8_t* interleaved, size_t frames, unsigned channels, unsigned width, unsigned channel,
                   uint8_t* out) {
    // Sample `channel` of frame i sits at channel*width + i*stride: for 2 channels of 3 bytes,
    // channel 1 reads bytes 3, 9, 15 and so on.
    const size_t stride = size_t{channels} * width;
    const uint8_t* in = interleaved + size_t{channel} * width;
    switch (width) {
        case 1:
            Gather<1>(in, frames, stride, out);
            return;
        case 2:
            Gather<2>(in, frames, stride, out);
            return;
        case 3:
            Gather<3>(in, frames, stride, out);
            return;
        case 4:
            Gather<4>(in, frames, stride, out);
            return;
        case 8:
            Gather<8>(in, frames, stride, out);
            return;
        // The same copy as Gather, with a width known only at run time.
        default:
            for (size_t i = 0; i < frames; ++i) std::memcpy(out + i * width, in + i * stride, width);
    }
}

void SplitPair(const uint8_t* interleaved, size_t frames, unsigned width, uint8_t* left, uint8_t* right) {
    const size_t done = FastDeinterleavePair(interleaved, frames, width, false, false, left, right);
    // Resumes after the `done` frames already split: the input skips done*2*width bytes and each
    // output skips done*width.
    GatherSamples(interleaved + done * 2 * width, frames - done, 2, width, 0, left + done * width);
    GatherSamples(interleaved + done * 2 * width, frames - done, 2, width, 1, right + done * width);
}

void InterleavePair(const uint8_t* left, const uint8_t* right, size_t frames, unsigned width, uint8_t* out) {
    // The pointers and the count advance past the frames the fast routine wrote; left sample i
    // then lands at 2*i*width and right sample i at (2*i+1)*width.
    const size_t done = FastInterleavePair(left, right, frames, width, out);
    left += done * width;
    right += done * width;
    out += done * 2 * width;
    frames -= done;
    switch (width) {
        case 1:
            Interleave<1>(left, right, frames, out);
            return;
        case 2:
            Interleave<2>(left, right, frames, out);
            return;
        case 3:
            Interleave<3>(left, right, frames, out);
            return;
        case 4:
            Interleave<4>(left, right, frames, out);
            return;
        case 8:
            Interleave<8>(left, right, frames, out);
            return;
        default:
            for (size_t i = 0; i < frames; ++i) {
                std::memcpy(out + 2 * i * width, left + i * width, width);
                std::memcpy(out + (2 * i + 1) * width, right + i * width, width);
            }
    }
}

}  // namespace vantrel::legacy
