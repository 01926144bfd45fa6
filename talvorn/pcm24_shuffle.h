// Vector shuffles for the commonest case of all, 24-bit stereo: split into two planes and interleave
// two planes. Each handles whole groups of 16 frames and returns how many frames it handled (0 where
// the processor lacks the instructions); the caller moves the rest.
#pragma once

#include <cstddef>

namespace dsp {

std::size_t deinterleave_pcm24_stereo(const unsigned char* from, unsigned char* left, unsigned char* right,
                                      std::size_t frames);

std::size_t interleave_pcm24_stereo(const unsigned char* left, const unsigned char* right, unsigned char* to,
                                    std::size_t frames);

}  // namespace dsp
