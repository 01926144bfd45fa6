// Where each field of a broadcast-extension ("bext") body stands (EBU Tech 3285). The fixed
// fields take 602 bytes; the coding history, ASCII text, follows them.
#pragma once

#include <cstddef>

namespace chunk_walk {

struct BextField {
    std::size_t offset;
    std::size_t size;
};

inline constexpr BextField kBextDescription{0, 256};
inline constexpr BextField kBextOriginator{256, 32};
inline constexpr BextField kBextOriginatorReference{288, 32};
inline constexpr BextField kBextOriginationDate{320, 10};  // "yyyy-mm-dd"
inline constexpr BextField kBextOriginationTime{330, 8};   // "hh:mm:ss"
inline constexpr BextField kBextTimeReference{338, 8};     // samples since midnight, 64-bit
inline constexpr BextField kBextVersion{346, 2};
inline constexpr BextField kBextUmid{348, 64};
inline constexpr BextField kBextLoudness{412, 10};  // five 16-bit values (version 2)
inline constexpr BextField kBextReserved{422, 180};
inline constexpr std::size_t kBextFixedSize = 602;

}  // namespace chunk_walk
