// expandField and shrinkField: UTF-8 paths and names to and from UTF-16 fields.
#include <cstring>

#include "legacy_conversion/exports.h"
#include "text_fields.h"

using namespace vantrel::legacy;

int32_t expandField(char16_t* wideOut, const char* ansiIn) {
    if (wideOut == nullptr || ansiIn == nullptr) return 0;
    const std::size_t length = std::strlen(ansiIn);
    // The caller's field holds twice the text's length; an empty text still gets its terminator.
    const std::size_t capacity = length == 0 ? 1 : 2 * length;
    const std::size_t written = Utf8ToUtf16Field({ansiIn, length}, wideOut, capacity);
    return written > INT32_MAX ? 0 : static_cast<int32_t>(written);
}

char* shrinkField(const char16_t* wideIn, char* ansiOut) {
    if (ansiOut == nullptr) return nullptr;
    Utf16ToUtf8Field(wideIn, ansiOut, kNarrowFieldBytes);
    return ansiOut;
}
