/*
 * Chooses the form in which sample frames travel between libsndfile files and moves blocks of
 * frames in that form. raw_form_between allows plain byte copies when both files encode and order
 * samples alike; otherwise lossless_form picks an integer or float type wide enough for the depth.
 * read_frames and write_frames then dispatch on that form, converting raw byte counts back into
 * whole frames. fill_silence pads a block with the layout's silence byte.
 */
#include "sample_io.h"

#include <algorithm>
#include <cstring>

#include "audio_format.h"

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

}  // namespace

SampleLayout lossless_form(int bits, bool is_float) {
    // For example, 24-bit PCM travels as int32, 8-bit as int16, and 64-bit float as double.
    if (is_float) return bits > 32 ? SampleLayout{SampleForm::float64, 8, 0} : SampleLayout{SampleForm::float32, 4, 0};
    if (bits <= 16) return {SampleForm::int16, 2, 0};
    return {SampleForm::int32, 4, 0};
}

bool raw_form_between(dspfile::SNDFILE_ref& from, dspfile::SNDFILE_ref& to, SampleLayout& layout) {
    const SF_INFO& from_info = from.info();
    const SF_INFO& to_info = to.info();
    const int encoding = from_info.format & SF_FORMAT_SUBMASK;
    const int width = plain_sample_bytes(encoding);
    // plain_sample_bytes gives 0 for encodings without a plain width, which rules out raw copying,
    // as does any difference in encoding.
    if (width == 0 || encoding != (to_info.format & SF_FORMAT_SUBMASK)) return false;
    if (!plain_container(from_info.format) || !plain_container(to_info.format)) return false;
    const bool from_swapped = from.command(SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != 0;
    const bool to_swapped = to.command(SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != 0;
    // Byte order must match too: if only one side needs swapping, copying bytes would reverse
    // every sample on the other side.
    if (from_swapped != to_swapped) return false;
    // Unsigned 8-bit PCM stores silence as the midpoint 0x80; all other encodings use zero bytes.
    layout = {SampleForm::raw, width, static_cast<unsigned char>(encoding == SF_FORMAT_PCM_U8 ? 0x80 : 0)};
    return true;
}

std::size_t block_frames_for(std::size_t frame_bytes) {
    constexpr std::size_t kTargetBytes = std::size_t{768} * 1024;
    // With 4-byte frames (stereo 16-bit), the target gives 196608 frames, clamped down to 131072;
    // with 256-byte frames it gives 3072, raised to 4096.
    const std::size_t frames = kTargetBytes / std::max<std::size_t>(frame_bytes, 1);
    return std::clamp<std::size_t>(frames, 4096, 131072);
}

void clip_float_writes(dspfile::SNDFILE_ref& output) {
    // Only integer outputs are set to clip; float outputs keep values beyond full scale.
    if (!sample_kind_of(output.info().format).is_float) output.command(SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

std::size_t read_frames(dspfile::SNDFILE_ref& file, const SampleLayout& layout, int channels, void* buffer,
                        std::size_t frames) {
    const auto n = static_cast<sf_count_t>(frames);
    sf_count_t got = 0;
    switch (layout.form) {
        case SampleForm::raw: {
            const sf_count_t frame_bytes = static_cast<sf_count_t>(channels) * layout.width;
            // The division counts only whole frames, so a trailing partial frame of raw bytes is
            // not counted.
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
    // A count of zero or below becomes 0 frames.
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

void fill_silence(void* block, int channels, std::size_t first_frame, std::size_t end_frame,
                  const SampleLayout& layout) {
    if (end_frame <= first_frame) return;
    // One repeated byte serves every form, because zero bytes read as 0 in integers and floats
    // alike.
    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(layout.width);
    std::memset(static_cast<unsigned char*>(block) + first_frame * frame_bytes, layout.silence,
                (end_frame - first_frame) * frame_bytes);
}

}  // namespace talvorn
