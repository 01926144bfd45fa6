// Feeds arbitrary bytes to the container header walker; every extent must lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "header_walker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto extent = dsp::find_sample_data(data, size);
    if (extent && (extent->offset > size || extent->length > size - extent->offset)) std::abort();
    return 0;
}
