/*
 * Reads a WAV file once from the start and records its fmt fields, its data chunk, its last bext
 * chunk and the first problem found. The header must say RIFF and WAVE before any chunk is walked,
 * and the walk stops at the first problem. The checks for a missing fmt or data chunk, zero
 * channels, an unsupported width and a cut-off data chunk run only after a clean walk. Converters
 * use the result before creating any output.
 */
#include "wave_scan.h"

#include <algorithm>

#include "byte_order.h"
#include "byte_stream.h"
#include "chunk_walk/form.h"

namespace legacy_conversion {

// Gives text for each problem; "unknown" comes only for a value outside the enumeration.
const char* describe(WaveProblem problem) {
    switch (problem) {
        case WaveProblem::none:
            return "none";
        case WaveProblem::not_riff:
            return "not a RIFF file";
        case WaveProblem::not_wave:
            return "not a WAVE form";
        case WaveProblem::no_format:
            return "no fmt chunk";
        case WaveProblem::short_format:
            return "fmt chunk shorter than 16 bytes";
        case WaveProblem::data_before_format:
            return "data chunk before fmt chunk";
        case WaveProblem::duplicate_chunk:
            return "more than one fmt or data chunk";
        case WaveProblem::no_data:
            return "no data chunk";
        case WaveProblem::no_channels:
            return "no channels";
        case WaveProblem::unsupported_width:
            return "unsupported sample width";
        case WaveProblem::truncated_data:
            return "data chunk longer than the file";
        case WaveProblem::unreadable_bext:
            return "bext chunk cannot be held";
        case WaveProblem::read_error:
            return "read error";
    }
    return "unknown";
}

WaveScan scan_wave(ByteStream& in) {
    WaveScan scan;
    uint8_t header[chunk_walk::kFormHeaderSize];
    // A stream shorter than 12 bytes, or one that cannot seek, counts as not_riff.
    const bool read = in.seek(0) && in.read_some(header, sizeof header) == sizeof header;
    const auto form = read ? chunk_walk::read_form(header) : std::nullopt;
    if (!form || !form->is("RIFF")) {
        scan.problem = WaveProblem::not_riff;
        return scan;
    }
    if (!form->type_is("WAVE")) {
        scan.problem = WaveProblem::not_wave;
        return scan;
    }

    bool have_fmt = false, have_data = false;
    uint16_t plain_tag = 0;
    // Keeps only the first problem, so a later read error does not hide the cause that stopped the
    // walk.
    auto fail = [&scan](WaveProblem p) {
        if (scan.problem == WaveProblem::none) scan.problem = p;
    };
    ChunkWalker walker(in, 12);
    ChunkHeader chunk;
    while (scan.ok() && walker.next(chunk)) {
        // This is noted for every chunk walked but is not a problem here; callers decide what an
        // unprintable id means.
        if (!chunk.printable_id()) scan.printable_ids = false;
        // Each incomplete chunk overwrites the record, so the last one walked remains.
        if (!chunk.complete()) {
            scan.truncated_chunk = true;
            scan.truncated = chunk;
        }
        if (chunk.is("fmt ")) {
            if (have_fmt) {
                fail(WaveProblem::duplicate_chunk);
                break;
            }
            have_fmt = true;
            scan.fmt = chunk;
            // The extensible fields too: an extensible chunk names its plain coding in them.
            uint8_t body[chunk_walk::kExtensibleFormatSize];
            // Reads up to the extensible size but no more than the file holds, so a short fmt
            // chunk is decoded from what exists.
            const auto held = static_cast<size_t>(std::min<uint64_t>(chunk.present, sizeof body));
            if (!in.read_exact(body, held)) {
                fail(WaveProblem::read_error);
                break;
            }
            const auto format = chunk_walk::decode_format_chunk(body, held);
            if (!format) {
                fail(WaveProblem::short_format);
                break;
            }
            scan.format = wave_format_of(*format);
            // Kept aside until every check passes, so a failed scan leaves plain_format_tag 0.
            plain_tag = format->coding();
        } else if (chunk.is("data")) {
            if (!have_fmt) {
                fail(WaveProblem::data_before_format);
                break;
            }
            if (have_data) {
                fail(WaveProblem::duplicate_chunk);
                break;
            }
            have_data = true;
            scan.data = chunk;
        } else if (chunk.is("bext") || chunk.is("BEXT")) {
            // A later bext or BEXT chunk replaces an earlier one.
            scan.bext = ReadBextChunk(static_cast<uint32_t>(chunk.size), in);
            if (!scan.bext) {
                // A failing stream makes this a read error; otherwise the record could not be
                // held.
                fail(walker.failed() || in.failed() ? WaveProblem::read_error : WaveProblem::unreadable_bext);
                break;
            }
        }
    }
    // Catches a walk that ended on a failure rather than at the end of the chunks.
    if (walker.failed() || in.failed()) fail(WaveProblem::read_error);
    if (!scan.ok()) return scan;

    if (!have_fmt) {
        fail(WaveProblem::no_format);
        return scan;
    }
    if (!have_data) {
        fail(WaveProblem::no_data);
        return scan;
    }
    if (scan.format.channels == 0) {
        fail(WaveProblem::no_channels);
        return scan;
    }
    scan.bytesPerSample = bytes_per_sample(scan.format.bitsPerSample);
    if (!is_supported_sample_width(scan.bytesPerSample)) {
        fail(WaveProblem::unsupported_width);
        return scan;
    }
    if (!scan.data.complete()) {
        fail(WaveProblem::truncated_data);
        return scan;
    }
    scan.plain_format_tag = plain_tag;
    return scan;
}

}  // namespace legacy_conversion
