#include "channel_overlay.h"

#include <algorithm>
#include <cstring>

#include "norvelle/norvelle.h"
#include "pcm_convert.h"
#include "sample_shuffle/sample_shuffle.h"

namespace norvelle {
namespace {

bool needs_double(const bw64::PcmFormat& wav, const bw64::PcmFormat& master) {
    return wav.bits_per_sample == 32 || master.bits_per_sample == 32;
}

// The WAV file's `frames` frames, of its channels at the master's depth, over the first channels of
// the master's frames.
void place_channels(const uint8_t* from, unsigned channels, uint8_t* master, const bw64::PcmFormat& format,
                    uint64_t frames) {
    const sample_shuffle::Frames source{from, channels};
    sample_shuffle::interleave({&source, 1}, static_cast<std::size_t>(frames), format.bytes_per_sample(), master,
                               format.channels);
}

}  // namespace

uint64_t ChannelOverlay::conversion_bytes_per_frame(const bw64::PcmFormat& wav, const bw64::PcmFormat& master) {
    if (wav.bits_per_sample == master.bits_per_sample) return 0;
    const uint64_t sample = needs_double(wav, master) ? sizeof(double) : sizeof(float);
    return uint64_t{wav.channels} * (sample + master.bytes_per_sample());
}

ChannelOverlay::ChannelOverlay(const bw64::PcmFormat& wav, const bw64::PcmFormat& master, uint64_t block_frames,
                               int mute_mode)
    : wav_(wav), master_(master), mute_mode_(mute_mode), wide_(needs_double(wav, master)) {
    if (wav.bits_per_sample == master.bits_per_sample) return;
    const std::size_t samples = static_cast<std::size_t>(block_frames * wav.channels);
    if (wide_)
        wide_samples_ = std::make_unique_for_overwrite<double[]>(samples);
    else
        narrow_samples_ = std::make_unique_for_overwrite<float[]>(samples);
    packed_ = std::make_unique_for_overwrite<uint8_t[]>(samples * master.bytes_per_sample());
}

void ChannelOverlay::overlay(const uint8_t* wav, uint64_t wav_frames, uint8_t* master, uint64_t master_frames) {
    const uint64_t frames = std::min(wav_frames, master_frames);
    if (wav_.bits_per_sample == master_.bits_per_sample)
        copy_raw(wav, master, frames);
    else
        convert(wav, master, frames);
    if (wav_frames < master_frames) mute(master, wav_frames, master_frames);
}

// At equal depth decoding and encoding give back the same bytes, so the bytes are moved as they
// are: a few bytes per frame, cheaper on one thread than waking a pool for.
void ChannelOverlay::copy_raw(const uint8_t* wav, uint8_t* master, uint64_t frames) const {
    place_channels(wav, wav_.channels, master, master_, frames);
}

// Another depth goes through the parallel sample conversion, then lands in place frame by frame.
void ChannelOverlay::convert(const uint8_t* wav, uint8_t* master, uint64_t frames) {
    const uint64_t samples = frames * wav_.channels;
    if (wide_) {
        pcm_to_float(wav, wide_samples_.get(), samples, wav_.bits_per_sample);
        float_to_pcm(wide_samples_.get(), packed_.get(), samples, master_.bits_per_sample);
    } else {
        pcm_to_float(wav, narrow_samples_.get(), samples, wav_.bits_per_sample);
        float_to_pcm(narrow_samples_.get(), packed_.get(), samples, master_.bits_per_sample);
    }
    place_channels(packed_.get(), wav_.channels, master, master_, frames);
}

void ChannelOverlay::mute(uint8_t* master, uint64_t from, uint64_t to) const {
    const std::size_t master_align = master_.block_align();
    if (mute_mode_ == MuteAll) {
        std::memset(master + from * master_align, 0, (to - from) * master_align);
    } else if (mute_mode_ == MuteReplaced) {
        const std::size_t replaced = std::size_t{wav_.channels} * master_.bytes_per_sample();
        for (uint64_t f = from; f < to; ++f) std::memset(master + f * master_align, 0, replaced);
    }
}

}  // namespace norvelle
