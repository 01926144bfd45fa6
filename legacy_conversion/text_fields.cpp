/*
 * Converts between UTF-8 and UTF-16 one code point at a time. A strict decoder turns each UTF-8
 * sequence into a code point or flags one bad byte as '?', and the encoders emit surrogate pairs
 * or one to four UTF-8 bytes. On running out of room, UTF-8 to UTF-16 fails with 0, while UTF-16
 * to UTF-8 truncates at a whole character.
 */
#include "text_fields.h"

#include <cstdint>

namespace legacy_conversion {
namespace {

constexpr char16_t kReplacement = u'?';

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at `p` (with `left` bytes available). Returns the code point and
// sets `used`; returns -1 (used = 1) when the bytes are not a well-formed sequence.
int32_t decode_utf8(const unsigned char* p, std::size_t left, std::size_t& used) {
    used = 1;
    const unsigned char b0 = p[0];
    if (b0 < 0x80) return b0;
    std::size_t length = 0;
    // Narrowing the second byte's range rejects overlong, surrogate and out-of-range sequences
    // before any bits are gathered.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    int32_t cp = 0;
    // 0xC0 and 0xC1 fall to the else branch, since they could only start overlong two-byte forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;   // no overlong forms
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return -1;
    }
    // A sequence cut off by the end of the input counts as one bad byte; each of its remaining
    // bytes is then decoded on its own.
    if (left < length) return -1;
    if (p[1] < low || p[1] > high) return -1;
    for (std::size_t i = 1; i < length; ++i) {
        if (!is_continuation(p[i])) return -1;
        // Example: E2 82 AC gives 0x2 << 12 | 0x02 << 6 | 0x2C = 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    used = length;
    return cp;
}

}  // namespace

std::size_t utf8_to_utf16_field(std::string_view in, char16_t* out, std::size_t capacity) {
    if (out == nullptr) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    std::size_t left = in.size();
    std::size_t written = 0;
    auto put = [&](char16_t unit) {
        if (written >= capacity) return false;
        out[written++] = unit;
        return true;
    };
    while (left > 0) {
        std::size_t used = 1;
        const int32_t cp = decode_utf8(p, left, used);
        bool ok;
        if (cp < 0) {
            ok = put(kReplacement);
        } else if (cp < 0x10000) {
            ok = put(static_cast<char16_t>(cp));
        } else {
            const int32_t v = cp - 0x10000;
            // Example: U+1F600 gives v = 0xF600, a high unit of 0xD800 + 0x3D = 0xD83D and a low
            // unit of 0xDC00 + 0x200 = 0xDE00.
            ok = put(static_cast<char16_t>(0xD800 + (v >> 10))) && put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
        // Running out of room fails the whole conversion with 0 rather than a shortened field;
        // units already stored in out stay there.
        if (!ok) return 0;
        p += used;
        left -= used;
    }
    // The terminator counts against capacity too, so an empty input with capacity 1 returns 1.
    if (!put(u'\0')) return 0;
    return written;
}

std::size_t utf16_to_utf8_field(const char16_t* in, char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    std::size_t written = 0;
    // capacity was checked above to be at least 1, so room cannot wrap.
    const std::size_t room = capacity - 1;  // keep one byte for the terminator
    if (in != nullptr) {
        for (std::size_t i = 0; in[i] != u'\0';) {
            uint32_t cp = in[i];
            std::size_t units = 1;
            // in[i + 1] is read only after in[i] is a high surrogate, which is never the
            // terminator, so the scan never passes the NUL.
            if (cp >= 0xD800 && cp <= 0xDBFF && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
                units = 2;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = '?';  // an unpaired surrogate has no UTF-8 form
            }
            unsigned char bytes[4];
            std::size_t n;
            if (cp < 0x80) {
                bytes[0] = static_cast<unsigned char>(cp);
                n = 1;
            } else if (cp < 0x800) {
                bytes[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
                bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
                n = 2;
            } else if (cp < 0x10000) {
                bytes[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
                bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
                bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
                n = 3;
            } else {
                bytes[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
                bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
                bytes[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
                bytes[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
                n = 4;
            }
            // Example: with room 2, the text é€ stops after é's two bytes, because € needs three.
            if (written + n > room) break;  // never split a character
            for (std::size_t k = 0; k < n; ++k) out[written++] = static_cast<char>(bytes[k]);
            i += units;
        }
    }
    out[written] = '\0';
    return written;
}

}  // namespace legacy_conversion
