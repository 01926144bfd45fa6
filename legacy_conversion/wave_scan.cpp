#include "wave_scan.h"

#include <cstring>

#include "byte_order.h"
#include "chunk_walk/byte_order.h"
#include "byte_stream.h"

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

namespace {

// Extensible fmt bodies name the real coding in the first two bytes of their sub-format GUID.
uint16_t PlainTag(const WaveFormatChunk& format, const ChunkHeader& fmt, ByteStream& in) {
    if (format.formatTag != kWaveFormatExtensible || fmt.present < 26) return format.formatTag;
    uint8_t tag[2];
    if (!in.Seek(fmt.body() + 24) || !in.ReadExact(tag, sizeof tag)) return format.formatTag;
    return chunk_walk::le16(tag);
}

}  // namespace

WaveScan ScanWave(ByteStream& in) {
    WaveScan scan;
    uint8_t header[12];
    if (!in.Seek(0) || in.ReadSome(header, sizeof header) != sizeof header || std::memcmp(header, "RIFF", 4) != 0) {
        scan.problem = WaveProblem::NotRiff;
        return scan;
    }
    if (std::memcmp(header + 8, "WAVE", 4) != 0) {
        scan.problem = WaveProblem::NotWave;
        return scan;
    }

    bool have_fmt = false, have_data = false;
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
            uint8_t body[kWaveFormatSize];
            if (chunk.size < kWaveFormatSize || chunk.present < kWaveFormatSize) {
                fail(WaveProblem::ShortFormat);
                break;
            }
            if (!in.ReadExact(body, sizeof body)) {
                fail(WaveProblem::ReadError);
                break;
            }
            scan.format = DecodeWaveFormat(body);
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
    scan.plainFormatTag = PlainTag(scan.format, scan.fmt, in);
    if (in.Failed()) fail(WaveProblem::ReadError);
    return scan;
}

}  // namespace vantrel::legacy
