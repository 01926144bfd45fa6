// Reading a finished output back before it replaces anything: the file on disk must have exactly
// the length written, a header that declares that length, and chunks that tile it to the end.
#pragma once

#include <cstdint>
#include <string>

namespace legacy_conversion {

enum class OutputForm;

// RIFF/WAVE with "fmt " and "data", or FORM/AIFF with "COMM" and "SSND"; every chunk whole and
// padded, the last ending at the end of the file.
bool written_file_is_whole(const std::string& path, uint64_t written_length, OutputForm form);

class ByteStream;
// The same check on a stream that holds the finished file.
bool written_stream_is_whole(ByteStream& in, uint64_t written_length, OutputForm form);

}  // namespace legacy_conversion
