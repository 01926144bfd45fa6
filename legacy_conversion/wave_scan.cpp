#include "wave_scan.h"

#include <algorithm>

#include "byte_order.h"
#include "byte_stream.h"
#include "chunk_walk/form.h"

namespace vantrel::legacy {

const char* Describe(WaveProblem problem) {
    switch (problem) {
        case WaveProblem::None:
            return "none";
        case WaveProblem::NotRiff:
            return "not a RIFF file";
        case WaveProblem::NotWave:
            return "not a WAVE form";
        case WaveProblem::NoFormat:
            return "no fmt chunk";
        case WaveProblem::ShortFormat:
            return "fmt chunk shorter than 16 bytes";
        case WaveProblem::DataBeforeFormat:
            return "data chunk before fmt chunk";
        case WaveProblem::DuplicateChunk:
            return "more than one fmt or data chunk";
        case WaveProblem::NoData:
            return "no data chunk";
        case WaveProblem::NoChannels:
            return "no channels";
        case WaveProblem::UnsupportedWidth:
            return "unsupported sample width";
        case WaveProblem::TruncatedData:
            return "data chunk longer than the file";
        case WaveProblem::UnreadableBext:
            return "bext chunk cannot be held";
        case WaveProblem::ReadError:
            return "read error";
    }
    return "unknown";
}

WaveScan ScanWave(ByteStream& in) {
    WaveScan scan;
    uint8_t header[chunk_walk::kFormHeaderSize];
    const bool read = in.Seek(0) && in.ReadSome(header, sizeof header) == sizeof header;
    const auto form = read ? chunk_walk::read_form(header) : std::nullopt;
    if (!form || !form->is("RIFF")) {
        scan.problem = WaveProblem::NotRiff;
        return scan;
    }
    if (!form->type_is("WAVE")) {
        scan.problem = WaveProblem::NotWave;
        return scan;
    }

    bool have_fmt = false, have_data = false;
    uint16_t plain_tag = 0;
    auto fail = [&scan](WaveProblem p) {
        if (scan.problem == WaveProblem::None) scan.problem = p;
    };
    ChunkWalker walker(in, 12);
    ChunkHeader chunk;
    while (scan.Ok() && walker.Next(chunk)) {
        if (!chunk.printable_id()) scan.printableIds = false;
        if (!chunk.complete()) {
            scan.truncatedChunk = true;
            scan.truncated = chunk;
        }
        if (chunk.is("fmt ")) {
            if (have_fmt) {
                fail(WaveProblem::DuplicateChunk);
                break;
            }
            have_fmt = true;
            scan.fmt = chunk;
            // The extensible fields too: an extensible chunk names its plain coding in them.
            uint8_t body[chunk_walk::kExtensibleFormatSize];
            const auto held = static_cast<size_t>(std::min<uint64_t>(chunk.present, sizeof body));
            if (!in.ReadExact(body, held)) {
                fail(WaveProblem::ReadError);
                break;
            }
            const auto format = chunk_walk::decode_format_chunk(body, held);
            if (!format) {
                fail(WaveProblem::ShortFormat);
                break;
            }
            scan.format = WaveFormatOf(*format);
            plain_tag = format->coding();
        } else if (chunk.is("data")) {
            if (!have_fmt) {
                fail(WaveProblem::DataBeforeFormat);
                break;
            }
            if (have_data) {
                fail(WaveProblem::DuplicateChunk);
                break;
            }
            have_data = true;
            scan.data = chunk;
        } else if (chunk.is("bext") || chunk.is("BEXT")) {
            scan.bext = ReadBextChunk(static_cast<uint32_t>(chunk.size), in);
            if (!scan.bext) {
                fail(walker.Failed() || in.Failed() ? WaveProblem::ReadError : WaveProblem::UnreadableBext);
                break;
            }
        }
    }
    if (walker.Failed() || in.Failed()) fail(WaveProblem::ReadError);
    if (!scan.Ok()) return scan;

    if (!have_fmt) {
        fail(WaveProblem::NoFormat);
        return scan;
    }
    if (!have_data) {
        fail(WaveProblem::NoData);
        return scan;
    }
    if (scan.format.channels == 0) {
        fail(WaveProblem::NoChannels);
        return scan;
    }
    scan.bytesPerSample = BytesPerSample(scan.format.bitsPerSample);
    if (!IsSupportedSampleWidth(scan.bytesPerSample)) {
        fail(WaveProblem::UnsupportedWidth);
        return scan;
    }
    if (!scan.data.complete()) {
        fail(WaveProblem::TruncatedData);
        return scan;
    }
    scan.plainFormatTag = plain_tag;
    return scan;
}

}  // namespace vantrel::legacy
