/*
 * Translates between WAVE extensible speaker masks and libsndfile channel-map values through one
 * table, whose index is the mask bit number. bit_of finds the bit of one map value.
 * channel_map_to_mask builds a mask from a whole map, and mask_to_channel_map turns a mask back
 * into map values in bit order.
 */
#include "channel_mask.h"

#include <sndfile.h>

namespace talvorn {

const std::array<Speaker, 18> kSpeakerTable = {{
    {"L", SF_CHANNEL_MAP_LEFT},
    {"R", SF_CHANNEL_MAP_RIGHT},
    {"C", SF_CHANNEL_MAP_CENTER},
    {"LFE", SF_CHANNEL_MAP_LFE},
    {"Ls", SF_CHANNEL_MAP_REAR_LEFT},
    {"Rs", SF_CHANNEL_MAP_REAR_RIGHT},
    {"Lc", SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER},
    {"Rc", SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER},
    {"Cs", SF_CHANNEL_MAP_REAR_CENTER},
    {"Sl", SF_CHANNEL_MAP_SIDE_LEFT},
    {"Sr", SF_CHANNEL_MAP_SIDE_RIGHT},
    {"Tc", SF_CHANNEL_MAP_TOP_CENTER},
    {"Tfl", SF_CHANNEL_MAP_TOP_FRONT_LEFT},
    {"Tfc", SF_CHANNEL_MAP_TOP_FRONT_CENTER},
    {"Tfr", SF_CHANNEL_MAP_TOP_FRONT_RIGHT},
    {"Trl", SF_CHANNEL_MAP_TOP_REAR_LEFT},
    {"Trc", SF_CHANNEL_MAP_TOP_REAR_CENTER},
    {"Trr", SF_CHANNEL_MAP_TOP_REAR_RIGHT},
}};

namespace {

// The mask bit of a map value; the FRONT_ positions that other containers use count as the plain
// left, right and centre. -1 for positions a WAVE mask cannot name.
int bit_of(int map_value) {
    // The FRONT_ constants are distinct from LEFT, RIGHT and CENTER, so they are matched here to
    // share bits 0 to 2 with those.
    switch (map_value) {
        case SF_CHANNEL_MAP_FRONT_LEFT:
            return 0;
        case SF_CHANNEL_MAP_FRONT_RIGHT:
            return 1;
        case SF_CHANNEL_MAP_FRONT_CENTER:
            return 2;
        default:
            break;
    }
    // A linear search: the index of the first entry holding this value is its bit.
    for (size_t bit = 0; bit < kSpeakerTable.size(); ++bit)
        if (kSpeakerTable[bit].map_value == map_value) return static_cast<int>(bit);
    return -1;
}

}  // namespace

int channel_map_to_mask(const int* map, int channels) {
    if (map == nullptr || channels <= 0) return 0;
    int mask = 0;
    int last_bit = -1;
    for (int c = 0; c < channels; ++c) {
        int bit = bit_of(map[c]);
        // Because last_bit starts at -1, this also rejects a position with no bit (-1). For
        // example, the map L, C gives bits 0 and 2 and mask 5, while C, L gives 0.
        if (bit <= last_bit) return 0;
        mask |= 1 << bit;
        last_bit = bit;
    }
    return mask;
}

int mask_to_channel_map(int* map, int map_size, int mask) {
    int written = 0;
    // Bits above 17 are ignored, and a map_size of zero or less writes nothing.
    for (size_t bit = 0; bit < kSpeakerTable.size() && written < map_size; ++bit) {
        if (mask & (1 << bit)) map[written++] = kSpeakerTable[bit].map_value;
    }
    return written;
}

}  // namespace talvorn
