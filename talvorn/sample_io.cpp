#include "sample_io.h"

#include <cstring>

#include "audio_format.h"

namespace dsp {

namespace {

int raw_width_of(int encoding)
{
    switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// Containers whose sample data libsndfile stores as plain frames, read and written as they are.
bool plain_container(int format)
{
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

template <int Width>
void copy_channels_fixed(const unsigned char* from, int from_channels, int from_first, unsigned char* to,
                         int to_channels, int to_first, int count, std::size_t frames)
{
    const std::size_t from_step = static_cast<std::size_t>(from_channels) * Width;
    const std::size_t to_step = static_cast<std::size_t>(to_channels) * Width;
    const unsigned char* src = from + static_cast<std::size_t>(from_first) * Width;
    unsigned char* dst = to + static_cast<std::size_t>(to_first) * Width;
    if (count == 1) {
        for (std::size_t f = 0; f < frames; ++f, src += from_step, dst += to_step)
            std::memcpy(dst, src, Width);
        return;
    }
    const std::size_t run = static_cast<std::size_t>(count) * Width;
    for (std::size_t f = 0; f < frames; ++f, src += from_step, dst += to_step)
        std::memcpy(dst, src, run);
}

}  // namespace

sample_layout lossless_form(int bits, bool is_float)
{
    if (is_float)
        return bits > 32 ? sample_layout{sample_form::float64, 8, 0} : sample_layout{sample_form::float32, 4, 0};
    if (bits <= 16)
        return {sample_form::int16, 2, 0};
    return {sample_form::int32, 4, 0};
}

bool raw_form_between(dspfile::SNDFILE_ref& from, dspfile::SNDFILE_ref& to, sample_layout& layout)
{
    const SF_INFO& from_info = from.info;
    const SF_INFO& to_info = to.info;
    const int encoding = from_info.format & SF_FORMAT_SUBMASK;
    const int width = raw_width_of(encoding);
    if (width == 0 || encoding != (to_info.format & SF_FORMAT_SUBMASK))
        return false;
    if (!plain_container(from_info.format) || !plain_container(to_info.format))
        return false;
    const bool from_swapped = from.command(SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != 0;
    const bool to_swapped = to.command(SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != 0;
    if (from_swapped != to_swapped)
        return false;
    layout = {sample_form::raw, width, static_cast<unsigned char>(encoding == SF_FORMAT_PCM_U8 ? 0x80 : 0)};
    return true;
}

void clip_float_writes(dspfile::SNDFILE_ref& output)
{
    if (!sample_kind_of(output.info.format).is_float)
        output.command(SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

std::size_t read_frames(dspfile::SNDFILE_ref& file, const sample_layout& layout, int channels, void* buffer,
                        std::size_t frames)
{
    const auto n = static_cast<sf_count_t>(frames);
    sf_count_t got = 0;
    switch (layout.form) {
    case sample_form::raw: {
        const sf_count_t frame_bytes = static_cast<sf_count_t>(channels) * layout.width;
        got = file.read_raw(buffer, n * frame_bytes) / frame_bytes;
        break;
    }
    case sample_form::int16:
        got = file.readf_short(static_cast<short*>(buffer), n);
        break;
    case sample_form::int32:
        got = file.readf_int(static_cast<int*>(buffer), n);
        break;
    case sample_form::float32:
        got = file.readf_float(static_cast<float*>(buffer), n);
        break;
    case sample_form::float64:
        got = file.readf_double(static_cast<double*>(buffer), n);
        break;
    }
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t write_frames(dspfile::SNDFILE_ref& file, const sample_layout& layout, int channels, const void* buffer,
                         std::size_t frames)
{
    const auto n = static_cast<sf_count_t>(frames);
    sf_count_t put = 0;
    switch (layout.form) {
    case sample_form::raw: {
        const sf_count_t frame_bytes = static_cast<sf_count_t>(channels) * layout.width;
        put = file.write_raw(buffer, n * frame_bytes) / frame_bytes;
        break;
    }
    case sample_form::int16:
        put = file.writef_short(static_cast<const short*>(buffer), n);
        break;
    case sample_form::int32:
        put = file.writef_int(static_cast<const int*>(buffer), n);
        break;
    case sample_form::float32:
        put = file.writef_float(static_cast<const float*>(buffer), n);
        break;
    case sample_form::float64:
        put = file.writef_double(static_cast<const double*>(buffer), n);
        break;
    }
    return put > 0 ? static_cast<std::size_t>(put) : 0;
}

void copy_channels(const void* from, int from_channels, int from_first, void* to, int to_channels, int to_first,
                   int count, std::size_t frames, int width)
{
    const auto* src = static_cast<const unsigned char*>(from);
    auto* dst = static_cast<unsigned char*>(to);
    switch (width) {
    case 1:
        return copy_channels_fixed<1>(src, from_channels, from_first, dst, to_channels, to_first, count, frames);
    case 2:
        return copy_channels_fixed<2>(src, from_channels, from_first, dst, to_channels, to_first, count, frames);
    case 3:
        return copy_channels_fixed<3>(src, from_channels, from_first, dst, to_channels, to_first, count, frames);
    case 4:
        return copy_channels_fixed<4>(src, from_channels, from_first, dst, to_channels, to_first, count, frames);
    case 8:
        return copy_channels_fixed<8>(src, from_channels, from_first, dst, to_channels, to_first, count, frames);
    default:
        break;
    }
}

void silence_channels(void* block, int channels, int first, int count, std::size_t frames,
                      const sample_layout& layout)
{
    auto* dst = static_cast<unsigned char*>(block) + static_cast<std::size_t>(first) * layout.width;
    const std::size_t step = static_cast<std::size_t>(channels) * layout.width;
    const std::size_t run = static_cast<std::size_t>(count) * layout.width;
    for (std::size_t f = 0; f < frames; ++f, dst += step)
        std::memset(dst, layout.silence, run);
}

}  // namespace dsp
