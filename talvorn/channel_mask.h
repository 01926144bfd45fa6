// WAVE extensible speaker masks and libsndfile channel maps, through one speaker table.
#pragma once

#include <array>

namespace talvorn {

struct Speaker {
    const char* label;
    int map_value;  // libsndfile SF_CHANNEL_MAP_ value of the speaker at this mask bit
};

// Indexed by the bit number of a WAVE speaker mask.
extern const std::array<Speaker, 18> kSpeakerTable;

// The WAVE extensible mask of a channel map: each channel's bit, in ascending order. 0 when a
// position has no bit or the positions do not ascend (a mask cannot say that).
int channel_map_to_mask(const int* map, int channels);

// Writes the map value of each set bit 0..17 of mask, in ascending bit order, from map[0] on;
// writes at most map_size entries and touches nothing else. Returns the entries written.
int mask_to_channel_map(int* map, int map_size, int mask);

}  // namespace talvorn
