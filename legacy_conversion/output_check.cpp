/*
 * Checks a finished output by reopening it: the length must match, the form header must declare
 * length - 8, and the chunk walk must end exactly at the length with the required format and
 * sample chunks seen.
 */
#include "output_check.h"

#include "byte_stream.h"
#include "chunk_walk/form.h"
#include "chunk_walker.h"
#include "output_files.h"

namespace legacy_conversion {

bool written_file_is_whole(const std::string& path, uint64_t written_length, OutputForm form) {
    auto in = FileStream::open_for_reading(path);
    // A failed close also rejects the file; on an early return the stream is closed by its
    // destructor.
    return in && written_stream_is_whole(*in, written_length, form) && in->close();
}

bool written_stream_is_whole(ByteStream& in, uint64_t written_length, OutputForm form) {
    // A file under 12 bytes cannot hold the form header and is refused before any read.
    if (in.length() != written_length || written_length < 12 || !in.seek(0)) return false;
    const bool aiff = form == OutputForm::aiff;
    uint8_t header[chunk_walk::kFormHeaderSize];
    if (!in.read_exact(header, sizeof header)) return false;
    const auto written = chunk_walk::read_form(header);
    if (!written || !written->is(aiff ? "FORM" : "RIFF") || !written->type_is(aiff ? "AIFF" : "WAVE") ||
        written->size != written_length - 8)
        return false;

    const char* format_id = aiff ? "COMM" : "fmt ";
    const char* samples_id = aiff ? "SSND" : "data";
    bool has_format = false, has_samples = false;
    uint64_t end = sizeof header;
    ChunkWalker walker(in, sizeof header, aiff);
    ChunkHeader chunk;
    while (walker.next(chunk)) {
        // Any chunk that claims to run past the written length rejects the file.
        if (chunk.end() > written_length) return false;
        has_format = has_format || chunk.is(format_id);
        has_samples = has_samples || chunk.is(samples_id);
        end = chunk.end();
    }
    // With length 44 and chunks ending at 36 and 44 the file passes; three stray bytes after the
    // last chunk leave end at 44 against 47, and it fails.
    return !walker.failed() && end == written_length && has_format && has_samples;
}

}  // namespace legacy_conversion
