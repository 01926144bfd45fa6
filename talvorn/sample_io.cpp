#include "sample_io.h"

#include <algorithm>
#include <cstring>

#include "audio_format.h"
#include "sample_shuffle/sample_shuffle.h"

namespace talvorn {

namespace {

// Containers whose sample data libsndfile stores as plain frames, read and written as they are.
bool plain_container(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
        case SF_FORMAT_W64:
        case SF_FORMAT_AIFF:
        case SF_FORMAT_CAF:
        case SF_FORMAT_AU:
        case SF_FORMAT_RAW:
            return true;
        default:
            return false;
    }
}

// Width bytes per sample, moved as Step-byte words (4 for 24-bit samples).
template <int Width, int Step = (Width == 3 ? 4 : Width)>
void deinterleave_fixed(const unsigned char* from, int channels, void* const* planes, std::size_t frames) {
    if (channels == 2) {
        auto* left = static_cast<unsigned char*>(planes[0]);
        auto* right = static_cast<unsigned char*>(planes[1]);
        // 24-bit stereo, the commonest case of all, has byte shuffles of its own.
        if constexpr (Width == 3) {
            sample_shuffle::deinterleave_pair(from, frames, Width, left, right);
            return;
        }
        for (std::size_t f = 0; f < frames; ++f, from += 2 * std::size_t{Width}) {
            std::memcpy(left + f * Width, from, Step);
            std::memcpy(right + f * Width, from + Width, Step);
        }
        return;
    }
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c, from += Width)
            std::memcpy(static_cast<unsigned char*>(planes[c]) + f * Width, from, Step);
}

template <int Width, int Step = (Width == 3 ? 4 : Width)>
void interleave_fixed(const void* const* from, const int* from_channels, int sources, unsigned char* to,
                      std::size_t frames) {
    if (sources == 2 && from_channels[0] == 1 && from_channels[1] == 1) {
        const auto* left = static_cast<const unsigned char*>(from[0]);
        const auto* right = static_cast<const unsigned char*>(from[1]);
        if constexpr (Width == 3) {
            sample_shuffle::interleave_pair(left, right, frames, Width, to);
            return;
        }
        for (std::size_t f = 0; f < frames; ++f, to += 2 * std::size_t{Width}) {
            std::memcpy(to, left + f * Width, Step);
            std::memcpy(to + Width, right + f * Width, Step);
        }
        return;
    }
    // Frame by frame in ascending channel order, so every word's spare byte is overwritten next.
    for (std::size_t f = 0; f < frames; ++f) {
        for (int i = 0; i < sources; ++i) {
            const std::size_t run = static_cast<std::size_t>(from_channels[i]);
            const auto* src = static_cast<const unsigned char*>(from[i]) + f * run * Width;
            for (std::size_t c = 0; c < run; ++c, src += Width, to += Width) std::memcpy(to, src, Step);
        }
    }
}

}  // namespace

SampleLayout lossless_form(int bits, bool is_float) {
    if (is_float) return bits > 32 ? SampleLayout{SampleForm::float64, 8, 0} : SampleLayout{SampleForm::float32, 4, 0};
    if (bits <= 16) return {SampleForm::int16, 2, 0};
    return {SampleForm::int32, 4, 0};
}

bool raw_form_between(dspfile::SNDFILE_ref& from, dspfile::SNDFILE_ref& to, SampleLayout& layout) {
    const SF_INFO& from_info = from.info;
    const SF_INFO& to_info = to.info;
    const int encoding = from_info.format & SF_FORMAT_SUBMASK;
    const int width = plain_sample_bytes(encoding);
    if (width == 0 || encoding != (to_info.format & SF_FORMAT_SUBMASK)) return false;
    if (!plain_container(from_info.format) || !plain_container(to_info.format)) return false;
    const bool from_swapped = from.command(SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != 0;
    const bool to_swapped = to.command(SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != 0;
    if (from_swapped != to_swapped) return false;
    layout = {SampleForm::raw, width, static_cast<unsigned char>(encoding == SF_FORMAT_PCM_U8 ? 0x80 : 0)};
    return true;
}

std::size_t block_frames_for(std::size_t frame_bytes) {
    constexpr std::size_t kTargetBytes = std::size_t{768} * 1024;
    const std::size_t frames = kTargetBytes / std::max<std::size_t>(frame_bytes, 1);
    return std::clamp<std::size_t>(frames, 4096, 131072);
}

void clip_float_writes(dspfile::SNDFILE_ref& output) {
    if (!sample_kind_of(output.info.format).is_float) output.command(SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

std::size_t read_frames(dspfile::SNDFILE_ref& file, const SampleLayout& layout, int channels, void* buffer,
                        std::size_t frames) {
    const auto n = static_cast<sf_count_t>(frames);
    sf_count_t got = 0;
    switch (layout.form) {
        case SampleForm::raw: {
            const sf_count_t frame_bytes = static_cast<sf_count_t>(channels) * layout.width;
            got = file.read_raw(buffer, n * frame_bytes) / frame_bytes;
            break;
        }
        case SampleForm::int16:
            got = file.readf_short(static_cast<short*>(buffer), n);
            break;
        case SampleForm::int32:
            got = file.readf_int(static_cast<int*>(buffer), n);
            break;
        case SampleForm::float32:
            got = file.readf_float(static_cast<float*>(buffer), n);
            break;
        case SampleForm::float64:
            got = file.readf_double(static_cast<double*>(buffer), n);
            break;
    }
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool read_failed(const dspfile::SNDFILE_ref& file) {
    return file.is_open() && (file.error() != SF_ERR_NO_ERROR || file.ended_early());
}

std::size_t write_frames(dspfile::SNDFILE_ref& file, const SampleLayout& layout, int channels, const void* buffer,
                         std::size_t frames) {
    const auto n = static_cast<sf_count_t>(frames);
    sf_count_t put = 0;
    switch (layout.form) {
        case SampleForm::raw: {
            const sf_count_t frame_bytes = static_cast<sf_count_t>(channels) * layout.width;
            put = file.write_raw(buffer, n * frame_bytes) / frame_bytes;
            break;
        }
        case SampleForm::int16:
            put = file.writef_short(static_cast<const short*>(buffer), n);
            break;
        case SampleForm::int32:
            put = file.writef_int(static_cast<const int*>(buffer), n);
            break;
        case SampleForm::float32:
            put = file.writef_float(static_cast<const float*>(buffer), n);
            break;
        case SampleForm::float64:
            put = file.writef_double(static_cast<const double*>(buffer), n);
            break;
    }
    return put > 0 ? static_cast<std::size_t>(put) : 0;
}

void deinterleave(const void* from, int channels, void* const* planes, std::size_t frames, int width) {
    const auto* src = static_cast<const unsigned char*>(from);
    switch (width) {
        case 1:
            return deinterleave_fixed<1>(src, channels, planes, frames);
        case 2:
            return deinterleave_fixed<2>(src, channels, planes, frames);
        case 3:
            return deinterleave_fixed<3>(src, channels, planes, frames);
        case 4:
            return deinterleave_fixed<4>(src, channels, planes, frames);
        case 8:
            return deinterleave_fixed<8>(src, channels, planes, frames);
        default:
            return;
    }
}

void interleave(const void* const* from, const int* from_channels, int sources, void* to, std::size_t frames,
                int width) {
    auto* dst = static_cast<unsigned char*>(to);
    switch (width) {
        case 1:
            return interleave_fixed<1>(from, from_channels, sources, dst, frames);
        case 2:
            return interleave_fixed<2>(from, from_channels, sources, dst, frames);
        case 3:
            return interleave_fixed<3>(from, from_channels, sources, dst, frames);
        case 4:
            return interleave_fixed<4>(from, from_channels, sources, dst, frames);
        case 8:
            return interleave_fixed<8>(from, from_channels, sources, dst, frames);
        default:
            return;
    }
}

void fill_silence(void* block, int channels, std::size_t first_frame, std::size_t end_frame,
                  const SampleLayout& layout) {
    if (end_frame <= first_frame) return;
    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(layout.width);
    std::memset(static_cast<unsigned char*>(block) + first_frame * frame_bytes, layout.silence,
                (end_frame - first_frame) * frame_bytes);
}

}  // namespace talvorn
