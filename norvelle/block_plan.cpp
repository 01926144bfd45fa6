#include "block_plan.h"

#include <algorithm>

#include "channel_overlay.h"

namespace norvelle {
namespace {

// Large enough that a read or a write costs little more per byte than a copy, small enough that
// a block stays in the processor's cache between its read and its write (larger blocks measured
// slower) and that muxes side by side and the threads' stacks find room.
constexpr uint64_t kBufferCeiling = 512ull << 10;

}  // namespace

uint64_t plan_block_frames(uint64_t reported_free_bytes, const bw64::PcmFormat& wav, const bw64::PcmFormat& master,
                           uint64_t master_frames) {
    uint64_t frames = reported_free_bytes / 48 / master.channels;
    const uint64_t bytes_per_frame =
        std::max<uint64_t>(master.block_align(), ChannelOverlay::conversion_bytes_per_frame(wav, master));
    frames = std::min(frames, kBufferCeiling / bytes_per_frame);
    frames = std::min(frames, master_frames);
    return std::max<uint64_t>(frames, 1);
}

}  // namespace norvelle
