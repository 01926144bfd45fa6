// expandField and shrinkField: UTF-8 paths and names to and from UTF-16 fields.
#include <cstring>

#include "legacy_conversion/exports.h"
#include "text_fields.h"

using namespace legacy_conversion;

int32_t expandField(char16_t* wideOut, const char* ansiIn) {
    if (wideOut == nullptr || ansiIn == nullptr) return 0;
    const std::size_t length = std::strlen(ansiIn);
    // The caller's field holds twice the text's length; an empty text still gets its terminator.
    const std::size_t capacity = length == 0 ? 1 : 2 * length;
    const std::size_t written = utf8_to_utf16_field({ansiIn, length}, wideOut, capacity);
    return written > INT32_MAX ? 0 : static_cast<int32_t>(written);
}

char* shrinkField(const char16_t* wideIn, char* ansiOut) {
    if (ansiOut == nullptr) return nullptr;
    utf16_to_utf8_field(wideIn, ansiOut, kNarrowFieldBytes);
    return ansiOut;
}
