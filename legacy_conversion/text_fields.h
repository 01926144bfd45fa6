// Text conversion between the callers' 8-bit strings (UTF-8 here) and UTF-16 fields.
#pragma once

#include <cstddef>
#include <string_view>

namespace legacy_conversion {

// Largest 8-bit field, terminator included, that the 16-to-8-bit conversion produces.
inline constexpr std::size_t kNarrowFieldBytes = 300;

// Decodes UTF-8 into UTF-16 at `out` (room for `capacity` units) and terminates it. A byte that
// does not start a valid sequence becomes '?'. Returns the units written including the
// terminator, or 0 when `out` cannot hold them.
std::size_t utf8_to_utf16_field(std::string_view in, char16_t* out, std::size_t capacity);

// Encodes the NUL-terminated UTF-16 text `in` as UTF-8 into `out` (room for `capacity` bytes,
// at least 1), stopping at the last whole character that leaves room for the terminator. An
// unpaired surrogate becomes '?'. Never reads `in` past the first unit it does not need.
// Returns the bytes written excluding the terminator.
std::size_t utf16_to_utf8_field(const char16_t* in, char* out, std::size_t capacity);

}  // namespace legacy_conversion
