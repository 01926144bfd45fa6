// Rewrites a block of the master's raw frames in place: the WAV file's channels over the first
// channels, and silence after the WAV file's end as the mute mode asks. Every other byte of the
// master stays as it was read.
#pragma once

#include <cstdint>
#include <memory>

#include "bw64/format_chunk.h"

namespace norvelle {

class ChannelOverlay {
public:
    // Allocates the conversion buffers for a WAV file of another depth (std::bad_alloc).
    ChannelOverlay(const bw64::PcmFormat& wav, const bw64::PcmFormat& master, uint64_t block_frames, int mute_mode);

    // Frames the overlay may take per block when the WAV file has another depth: its conversion
    // buffers then cost this many bytes per frame (0 when the depths agree).
    static uint64_t conversion_bytes_per_frame(const bw64::PcmFormat& wav, const bw64::PcmFormat& master);

    // The first min(wav_frames, master_frames) frames get the WAV file's channels; the frames
    // after the WAV file's end are muted.
    void overlay(const uint8_t* wav, uint64_t wav_frames, uint8_t* master, uint64_t master_frames);
    // Frames [from, to) lie after the WAV file's end.
    void mute(uint8_t* master, uint64_t from, uint64_t to) const;

private:
    void copy_raw(const uint8_t* wav, uint8_t* master, uint64_t frames) const;
    void convert(const uint8_t* wav, uint8_t* master, uint64_t frames);

    bw64::PcmFormat wav_;
    bw64::PcmFormat master_;
    int mute_mode_;
    bool wide_ = false;  // 32-bit samples survive the round trip only in double
    std::unique_ptr<float[]> narrow_samples_;
    std::unique_ptr<double[]> wide_samples_;
    std::unique_ptr<uint8_t[]> packed_;  // the WAV's channels at the master's depth
};

}  // namespace norvelle
