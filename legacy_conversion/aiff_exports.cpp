// The AIFF exports: checked source first, outputs only for a source we can carry whole.
#include <optional>

#include "aiff_source.h"
#include "aiff_to_aiff.h"
#include "aiff_to_wave.h"
#include "bext_chunk.h"
#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "output_files.h"

namespace legacy_conversion {
using output_commit::same_file;
namespace {

// Keeps the open stream together with its scan, so the writers read the same file the scan
// checked.
struct OpenedAiff {
    std::unique_ptr<FileStream> stream;
    AiffSource source;
};

// Nothing when the file cannot be opened or the scan refuses it.
std::optional<OpenedAiff> open_aiff(const char* path) {
    OpenedAiff opened;
    opened.stream = FileStream::open_for_reading(path);
    if (!opened.stream) return std::nullopt;
    auto source = scan_aiff_source(*opened.stream);
    if (!source) return std::nullopt;
    opened.source = *source;
    return opened;
}

// A null or empty path refuses the whole call.
bool are_paths(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (p == nullptr || *p == '\0') return false;
    return true;
}

// No output may be the input, and two outputs may not be one file.
bool distinct_files(const char* in, const char* left, const char* right) {
    // All three pairs are checked, so a left and right output naming one file is refused as well.
    return !same_file(in, left) && !same_file(in, right) && !same_file(left, right);
}

}  // namespace
}  // namespace legacy_conversion

using namespace legacy_conversion;

// Returns 1 only after outs.commit() succeeds. Bad paths, an output that is the input, a source
// that will not open or scan, a source too large for a WAVE with at least the minimal bext, a
// failed stamp or write, or a failed commit all return 0.
int32_t ConvertAIFF2WAVE(const char* inPath, const char* outPath) {
    if (!are_paths({inPath, outPath}) || same_file(inPath, outPath)) return 0;
    auto in = open_aiff(inPath);
    if (!in || !aiff_wave_fits(in->source, in->source.common.channels, kBextMinimumSize)) return 0;
    BextPtr bext = StampBextChunk(kAiff2WavStamp);
    if (!bext) return 0;
    OutputFiles outs(OutputForm::riff);
    if (!outs.add(outPath) || !write_aiff_as_wave(*in->stream, in->source, *bext, outs.stream(0))) return 0;
    return outs.commit() ? 1 : 0;
}

int32_t SplitAIFF2WAVE(const char* inPath, const char* outLeftPath, const char* outRightPath) {
    if (!are_paths({inPath, outLeftPath, outRightPath}) || !distinct_files(inPath, outLeftPath, outRightPath)) return 0;
    auto in = open_aiff(inPath);
    // Only stereo sources split; each output is sized as a one-channel WAVE.
    if (!in || in->source.common.channels != 2 || !aiff_wave_fits(in->source, 1, kBextMinimumSize)) return 0;
    BextPtr bext = StampBextChunk(kSplitAiffStamp);
    if (!bext) return 0;
    OutputFiles outs(OutputForm::riff);
    // Both outputs are added before any writing, and a single commit() follows both writes.
    if (!outs.add(outLeftPath) || !outs.add(outRightPath)) return 0;
    if (!split_aiff_to_waves(*in->stream, in->source, *bext, outs.stream(0), outs.stream(1))) return 0;
    return outs.commit() ? 1 : 0;
}

// Same checks as the WAVE split, but no bext is stamped; can_split_to_aiff() alone decides whether
// the source can be split.
int32_t SplitAIFF2AIFF(const char* inPath, const char* outLeftPath, const char* outRightPath) {
    if (!are_paths({inPath, outLeftPath, outRightPath}) || !distinct_files(inPath, outLeftPath, outRightPath)) return 0;
    auto in = open_aiff(inPath);
    if (!in || !can_split_to_aiff(in->source)) return 0;
    OutputFiles outs(OutputForm::aiff);
    if (!outs.add(outLeftPath) || !outs.add(outRightPath)) return 0;
    if (!split_aiff_to_aiffs(*in->stream, in->source, outs.stream(0), outs.stream(1))) return 0;
    return outs.commit() ? 1 : 0;
}
