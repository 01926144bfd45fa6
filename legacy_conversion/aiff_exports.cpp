// The AIFF exports: checked source first, outputs only for a source we can carry whole.
#include <optional>

#include "aiff_source.h"
#include "aiff_to_aiff.h"
#include "aiff_to_wave.h"
#include "bext_chunk.h"
#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "output_files.h"

namespace vantrel::legacy {
using output_commit::same_file;
namespace {

struct OpenedAiff {
    std::unique_ptr<FileStream> stream;
    AiffSource source;
};

std::optional<OpenedAiff> OpenAiff(const char* path) {
    OpenedAiff opened;
    opened.stream = FileStream::OpenForReading(path);
    if (!opened.stream) return std::nullopt;
    auto source = ScanAiffSource(*opened.stream);
    if (!source) return std::nullopt;
    opened.source = *source;
    return opened;
}

bool ArePaths(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (p == nullptr || *p == '\0') return false;
    return true;
}

// No output may be the input, and two outputs may not be one file.
bool DistinctFiles(const char* in, const char* left, const char* right) {
    return !same_file(in, left) && !same_file(in, right) && !same_file(left, right);
}

}  // namespace
}  // namespace vantrel::legacy

using namespace vantrel::legacy;

int32_t ConvertAIFF2WAVE(const char* inPath, const char* outPath) {
    if (!ArePaths({inPath, outPath}) || same_file(inPath, outPath)) return 0;
    auto in = OpenAiff(inPath);
    if (!in || !AiffWaveFits(in->source, in->source.common.channels, kBextMinimumSize)) return 0;
    BextPtr bext = StampBextChunk(kAiff2WavStamp);
    if (!bext) return 0;
    OutputFiles outs(OutputForm::Riff);
    if (!outs.Add(outPath) || !WriteAiffAsWave(*in->stream, in->source, *bext, outs.Stream(0))) return 0;
    return outs.Commit() ? 1 : 0;
}

int32_t SplitAIFF2WAVE(const char* inPath, const char* outLeftPath, const char* outRightPath) {
    if (!ArePaths({inPath, outLeftPath, outRightPath}) || !DistinctFiles(inPath, outLeftPath, outRightPath)) return 0;
    auto in = OpenAiff(inPath);
    if (!in || in->source.common.channels != 2 || !AiffWaveFits(in->source, 1, kBextMinimumSize)) return 0;
    BextPtr bext = StampBextChunk(kSplitAiffStamp);
    if (!bext) return 0;
    OutputFiles outs(OutputForm::Riff);
    if (!outs.Add(outLeftPath) || !outs.Add(outRightPath)) return 0;
    if (!SplitAiffToWaves(*in->stream, in->source, *bext, outs.Stream(0), outs.Stream(1))) return 0;
    return outs.Commit() ? 1 : 0;
}

int32_t SplitAIFF2AIFF(const char* inPath, const char* outLeftPath, const char* outRightPath) {
    if (!ArePaths({inPath, outLeftPath, outRightPath}) || !DistinctFiles(inPath, outLeftPath, outRightPath)) return 0;
    auto in = OpenAiff(inPath);
    if (!in || !CanSplitToAiff(in->source)) return 0;
    OutputFiles outs(OutputForm::Aiff);
    if (!outs.Add(outLeftPath) || !outs.Add(outRightPath)) return 0;
    if (!SplitAiffToAiffs(*in->stream, in->source, outs.Stream(0), outs.Stream(1))) return 0;
    return outs.Commit() ? 1 : 0;
}
