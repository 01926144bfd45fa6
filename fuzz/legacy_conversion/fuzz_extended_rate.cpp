// The 80-bit extended sample rate: decoding any 10 bytes, and the whole-rate round trip.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_order.h"

using namespace legacy_conversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t extended[kExtendedSize] = {};
    std::memcpy(extended, data, size < sizeof extended ? size : sizeof extended);
    const uint32_t rate = ExtendedToRate(extended);

    uint8_t encoded[kExtendedSize];
    RateToExtended(encoded, rate);
    if (rate >= 2 && ExtendedToRate(encoded) != rate) __builtin_trap();
    if (encoded[0] != 0x40 || encoded[6] || encoded[7] || encoded[8] || encoded[9]) __builtin_trap();
    return 0;
}
