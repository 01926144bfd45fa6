/*
 * Maps file-name extensions and interface media types to libsndfile container codes, and picks the
 * encoding to pair with a container. choose_output_format takes the container from the extension
 * when none is given. It tries the caller's sub-format first, then the list that candidates builds
 * for the descriptor's byte width. It asks dspfile::format_check about each container|encoding
 * pair and keeps the first one accepted. alac_table_may_overflow lets a caller run the choice
 * again with every ALAC encoding left out.
 */
#include "output_format.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "lossless_check.h"
#include "sndfile_ref.h"

namespace talvorn {

namespace {

struct ExtensionEntry {
    std::string_view extension;
    int container;
};

// Searched in order after lowercasing, so the first match wins. The "." entry matches a name that
// ends in a dot (extension_of gives ".") and maps it to raw. An empty extension matches nothing
// and falls back to WAVE extensible.
constexpr std::array<ExtensionEntry, 30> kExtensionTable = {{
    {".wav", SF_FORMAT_WAVEX}, {".w64", SF_FORMAT_W64},   {".rf64", SF_FORMAT_RF64}, {".aif", SF_FORMAT_AIFF},
    {".aiff", SF_FORMAT_AIFF}, {".aifc", SF_FORMAT_AIFF}, {".au", SF_FORMAT_AU},     {".paf", SF_FORMAT_PAF},
    {".svx", SF_FORMAT_SVX},   {".nist", SF_FORMAT_NIST}, {".sph", SF_FORMAT_NIST},  {".voc", SF_FORMAT_VOC},
    {".sf", SF_FORMAT_IRCAM},  {".mat", SF_FORMAT_MAT4},  {".pvf", SF_FORMAT_PVF},   {".xi", SF_FORMAT_XI},
    {".htk", SF_FORMAT_HTK},   {".sds", SF_FORMAT_SDS},   {".avr", SF_FORMAT_AVR},   {".sd2", SF_FORMAT_SD2},
    {".flac", SF_FORMAT_FLAC}, {".caf", SF_FORMAT_CAF},   {".wve", SF_FORMAT_WVE},   {".ogg", SF_FORMAT_OGG},
    {".oga", SF_FORMAT_OGG},   {".mpc", SF_FORMAT_MPC2K}, {".raw", SF_FORMAT_RAW},   {".pcm", SF_FORMAT_RAW},
    {".dbl", SF_FORMAT_RAW},   {".", SF_FORMAT_RAW},
}};

// Encodings tried per byte width; each list goes on into the next wider one, ending in the
// general list.
const std::vector<int> kGeneralList = {
    SF_FORMAT_PCM_32,  SF_FORMAT_ALAC_32,   SF_FORMAT_FLOAT,    SF_FORMAT_ALAC_24, SF_FORMAT_PCM_24,
    SF_FORMAT_ALAC_20, SF_FORMAT_ALAC_16,   SF_FORMAT_VORBIS,   SF_FORMAT_PCM_16,  SF_FORMAT_DPCM_16,
    SF_FORMAT_DWVW_16, SF_FORMAT_DWVW_N,    SF_FORMAT_DWVW_12,  SF_FORMAT_PCM_S8,  SF_FORMAT_PCM_U8,
    SF_FORMAT_DPCM_8,  SF_FORMAT_G723_40,   SF_FORMAT_G721_32,  SF_FORMAT_G723_24, SF_FORMAT_ULAW,
    SF_FORMAT_ALAW,    SF_FORMAT_IMA_ADPCM, SF_FORMAT_MS_ADPCM, SF_FORMAT_GSM610,  SF_FORMAT_VOX_ADPCM};

// Each case falls through into every wider one. For example, bytes 2 gives the 16-bit codes, then
// ALAC_20 when bits is 20 or less, then the 24-bit codes, ALAC_32, PCM_32, DOUBLE and finally
// kGeneralList. Repeated codes do no harm because the first accepted one wins. Bytes 0 and 5 to 7
// reach default and get only the general list.
std::vector<int> candidates(int bytes, int bits, bool is_float) {
    std::vector<int> list;
    auto add = [&list](std::initializer_list<int> codes) { list.insert(list.end(), codes); };
    switch (bytes) {
        case 1:
            add({SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8, SF_FORMAT_DPCM_8});
            [[fallthrough]];
        case 2:
            add({SF_FORMAT_ALAC_16, SF_FORMAT_ALAC_20, SF_FORMAT_PCM_16, SF_FORMAT_DPCM_16, SF_FORMAT_DWVW_16,
                 SF_FORMAT_DWVW_12});
            [[fallthrough]];
        case 3:
            if (bits <= 20) add({SF_FORMAT_ALAC_20});
            add({SF_FORMAT_ALAC_24, SF_FORMAT_PCM_24, SF_FORMAT_FLOAT, SF_FORMAT_DWVW_24});
            [[fallthrough]];
        case 4:
            add({SF_FORMAT_ALAC_32});
            // A 4-byte float descriptor tries FLOAT before PCM_32; an integer one goes from
            // ALAC_32 straight to PCM_32.
            if (is_float) add({SF_FORMAT_FLOAT, SF_FORMAT_PCM_24});
            add({SF_FORMAT_PCM_32});
            [[fallthrough]];
        case 8:
            add({SF_FORMAT_DOUBLE});
            break;
        default:
            break;
    }
    list.insert(list.end(), kGeneralList.begin(), kGeneralList.end());
    return list;
}

}  // namespace

int container_for_extension(std::string_view extension) {
    std::string lowered;
    lowered.reserve(extension.size());
    // Lowercases ASCII only, without consulting the locale, so ".WAV" and ".Wav" both match
    // ".wav".
    for (char ch : extension) lowered.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    for (const auto& entry : kExtensionTable)
        if (entry.extension == lowered) return entry.container;
    return SF_FORMAT_WAVEX;
}

std::string extension_of(std::string_view path) {
    // Only '/' is taken as a directory separator.
    auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Without this check, "." and ".." would both yield the extension "." and so be taken as raw.
    if (name == "." || name == "..") return {};
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    // The extension runs from the last dot: "take.2.FLAC" gives ".FLAC", and a name starting with
    // a dot such as ".wav" gives the whole name.
    return std::string(name.substr(dot));
}

bool alac_table_may_overflow(int format, int channels, uint64_t frames) {
    constexpr uint64_t kFramesPerPacket = 4096;
    constexpr uint64_t kSafePackets = 76;  // 24 + 3 * n bytes fit in 100 + 2 * n
    const int bits = dspfile::alac_bits(format);
    if (bits == 0 || channels <= 0) return false;
    // Worked example: stereo 16-bit gives 4096*2*16/8 = 16384 bytes, exactly 0x4000, so the limit
    // applies; mono 16-bit gives 8192 and never does. The limit is 76*4096 = 311296 frames, and
    // only a longer file counts.
    const uint64_t largest_packet =
        kFramesPerPacket * static_cast<uint64_t>(channels) * static_cast<uint64_t>(bits) / 8;
    return largest_packet >= 0x4000 && frames > kSafePackets * kFramesPerPacket;
}

int choose_output_format(std::string_view extension, audio_format descriptor, int sub_format, int container,
                         bool avoid_alac) {
    if (container == -1) container = container_for_extension(extension);
    auto accepted = [&](int format) {
        if (avoid_alac && dspfile::alac_bits(format) != 0) return false;
        return dspfile::format_check(format, descriptor.channels, descriptor.samplerate) != 0;
    };
    if (sub_format != -1) {
        int candidate = container | (sub_format & SF_FORMAT_SUBMASK);
        if (accepted(candidate)) return candidate;
    }
    // Computed in 64 bits so that a bits value near INT_MAX cannot overflow. Negative values and
    // widths over 8 bytes become 0, which yields the general list alone. Both 20 and 24 bits give
    // 3 bytes.
    int64_t wide_bytes = (static_cast<int64_t>(descriptor.bits) + 7) / 8;
    int bytes = wide_bytes > 8 || wide_bytes < 0 ? 0 : static_cast<int>(wide_bytes);
    for (int code : candidates(bytes, descriptor.bits, descriptor.is_float)) {
        int candidate = container | code;
        if (accepted(candidate)) return candidate;
    }
    // No encoding was accepted, so the result carries no encoding bits.
    return container;
}

int container_for_media_type(int media_type) {
    switch (media_type) {
        case 1:
            return SF_FORMAT_WAV;
        case 2:
            return SF_FORMAT_AIFF;
        case 9:
        case 0x90000:
            // Both 9 and its shifted form 0x90000 name big-endian AIFF.
            return SF_ENDIAN_BIG | SF_FORMAT_AIFF;
        case 19:
            return SF_FORMAT_WAVEX;
        default:
            break;
    }
    // Other small values are shifted into the major-format bits, so 3 gives 0x30000; values of
    // 65536 or more are passed through unchanged as complete formats.
    if (media_type < 65536) return static_cast<int>(static_cast<uint32_t>(media_type) << 16);
    return media_type;
}

}  // namespace talvorn
