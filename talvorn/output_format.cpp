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

constexpr std::array<ExtensionEntry, 30> kExtensionTable = {{
    {".wav", 0x130000},  {".w64", 0x0B0000}, {".rf64", 0x220000}, {".aif", 0x020000}, {".aiff", 0x020000},
    {".aifc", 0x020000}, {".au", 0x030000},  {".paf", 0x050000},  {".svx", 0x060000}, {".nist", 0x070000},
    {".sph", 0x070000},  {".voc", 0x080000}, {".sf", 0x0A0000},   {".mat", 0x0C0000}, {".pvf", 0x0E0000},
    {".xi", 0x0F0000},   {".htk", 0x100000}, {".sds", 0x110000},  {".avr", 0x120000}, {".sd2", 0x160000},
    {".flac", 0x170000}, {".caf", 0x180000}, {".wve", 0x190000},  {".ogg", 0x200000}, {".oga", 0x200000},
    {".mpc", 0x210000},  {".raw", 0x040000}, {".pcm", 0x040000},  {".dbl", 0x040000}, {".", 0x040000},
}};

// Encodings tried per byte width; each list goes on into the next wider one, ending in the
// general list.
const std::vector<int> kGeneralList = {0x04, 0x73, 0x06, 0x72, 0x03, 0x71, 0x70, 0x60, 0x02, 0x51, 0x41, 0x43, 0x40,
                                       0x01, 0x05, 0x50, 0x32, 0x30, 0x31, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21};

std::vector<int> candidates(int bytes, int bits, bool is_float) {
    std::vector<int> list;
    auto add = [&list](std::initializer_list<int> codes) { list.insert(list.end(), codes); };
    switch (bytes) {
        case 1:
            add({0x01, 0x05, 0x50});
            [[fallthrough]];
        case 2:
            add({0x70, 0x71, 0x02, 0x51, 0x41, 0x40});
            [[fallthrough]];
        case 3:
            if (bits <= 20) add({0x71});
            add({0x72, 0x03, 0x06, 0x42});
            [[fallthrough]];
        case 4:
            add({0x73});
            if (is_float) add({0x06, 0x03});
            add({0x04});
            [[fallthrough]];
        case 8:
            add({0x07});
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
    for (char ch : extension) lowered.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    for (const auto& entry : kExtensionTable)
        if (entry.extension == lowered) return entry.container;
    return 0x130000;
}

std::string extension_of(std::string_view path) {
    auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") return {};
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    return std::string(name.substr(dot));
}

bool alac_table_may_overflow(int format, int channels, uint64_t frames) {
    constexpr uint64_t kFramesPerPacket = 4096;
    constexpr uint64_t kSafePackets = 76;  // 24 + 3 * n bytes fit in 100 + 2 * n
    const int bits = dspfile::alac_bits(format);
    if (bits == 0 || channels <= 0) return false;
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
        int candidate = container | (sub_format & 0xFFFF);
        if (accepted(candidate)) return candidate;
    }
    int64_t wide_bytes = (static_cast<int64_t>(descriptor.bits) + 7) / 8;
    int bytes = wide_bytes > 8 || wide_bytes < 0 ? 0 : static_cast<int>(wide_bytes);
    for (int code : candidates(bytes, descriptor.bits, descriptor.is_float)) {
        int candidate = container | code;
        if (accepted(candidate)) return candidate;
    }
    return container;
}

int container_for_media_type(int media_type) {
    switch (media_type) {
        case 1:
            return 0x10000;
        case 2:
            return 0x20000;
        case 9:
        case 0x90000:
            return 0x20020000;
        case 19:
            return 0x130000;
        default:
            break;
    }
    if (media_type < 65536) return static_cast<int>(static_cast<uint32_t>(media_type) << 16);
    return media_type;
}

}  // namespace talvorn
