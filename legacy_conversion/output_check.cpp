#include "output_check.h"

#include "byte_stream.h"
#include "chunk_walk/form.h"
#include "chunk_walker.h"
#include "output_files.h"

namespace vantrel::legacy {

bool WrittenFileIsWhole(const std::string& path, uint64_t written_length, OutputForm form) {
    auto in = FileStream::OpenForReading(path);
    return in && WrittenStreamIsWhole(*in, written_length, form) && in->Close();
}

bool WrittenStreamIsWhole(ByteStream& in, uint64_t written_length, OutputForm form) {
    if (in.Length() != written_length || written_length < 12 || !in.Seek(0)) return false;
    const bool aiff = form == OutputForm::Aiff;
    uint8_t header[chunk_walk::kFormHeaderSize];
    if (!in.ReadExact(header, sizeof header)) return false;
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
    while (walker.Next(chunk)) {
        if (chunk.end() > written_length) return false;
        has_format = has_format || chunk.is(format_id);
        has_samples = has_samples || chunk.is(samples_id);
        end = chunk.end();
    }
    return !walker.Failed() && end == written_length && has_format && has_samples;
}

}  // namespace vantrel::legacy
