// Feeds arbitrary bytes to the container header walker; every extent must lie inside the input,
// and the size it states must cover the part inside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "header_walker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto extent = talvorn::find_sample_data(data, size);
    if (extent && (extent->offset > size || extent->length > size - extent->offset)) std::abort();
    if (extent && extent->stated < extent->length) std::abort();
    talvorn::ByteReader reader = [data, size](uint64_t offset, void* buffer, size_t n) -> size_t {
        if (offset >= size) return 0;
        size_t count = n < size - offset ? n : static_cast<size_t>(size - offset);
        std::memcpy(buffer, data + offset, count);
        return count;
    };
    (void)talvorn::whole_size_agrees(reader, size);
    return 0;
}
