// How many frames one block of the mux holds.
#pragma once

#include <cstdint>

#include "bw64/format_chunk.h"

namespace norvelle {

// The reported free memory at 48 bytes per frame and master channel, but never more than a few
// MiB per buffer nor more frames than the master has; at least one frame.
uint64_t plan_block_frames(uint64_t reported_free_bytes, const bw64::PcmFormat& wav, const bw64::PcmFormat& master,
                           uint64_t master_frames);

}  // namespace norvelle
