// expandField and shrinkField over arbitrary text, checking the bounds they promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "legacy_conversion/exports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // 8-bit text (stops at the first zero byte): the field holds exactly twice its length.
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    const size_t length = std::strlen(narrow.c_str());
    std::vector<char16_t> wide(length == 0 ? 1 : 2 * length);
    const int32_t units = expandField(wide.data(), narrow.c_str());
    if (units < 1) std::abort();
    const auto count = static_cast<size_t>(units);
    if (count > wide.size() || wide[count - 1] != u'\0') std::abort();

    // UTF-16 text from the same bytes: the result always ends inside 300 bytes.
    std::vector<char16_t> text(size / 2 + 1, u'\0');
    std::memcpy(text.data(), data, size / 2 * 2);
    std::vector<char> field(300 + 16, '#');
    if (shrinkField(text.data(), field.data()) != field.data()) std::abort();
    if (std::memchr(field.data(), '\0', 300) == nullptr) std::abort();
    for (size_t i = 300; i < field.size(); ++i)
        if (field[i] != '#') std::abort();
    return 0;
}
