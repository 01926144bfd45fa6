// Reads a finished output back before it replaces anything: its header must describe what was
// written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bw64/chunk_header.h"
#include "bw64/format_chunk.h"

namespace norvelle {

struct ExpectedOutput {
    bw64::PcmFormat format;
    uint64_t frames = 0;
    std::vector<bw64::ChunkHeader> chunks_after_data;  // id and size of each handed chunk, in order
    uint64_t length = 0;                               // bytes of the whole file
};

// Throws MuxError naming `shown_path` when the file at `path` disagrees with `expected`.
void check_output(const std::string& path, const std::string& shown_path, const ExpectedOutput& expected);

}  // namespace norvelle
