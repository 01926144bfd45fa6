// The "axml" chunk: the ADM document, kept as the raw bytes of the file.
#pragma once

#include <cstdint>
#include <vector>

namespace bw64 {

struct AxmlChunk {
    std::vector<uint8_t> xml;
};

}  // namespace bw64
