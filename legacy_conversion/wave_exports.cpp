// The exported WAV converters: open and check the files, then hand the streams to the writers.
// Every input is read and validated before any output exists; outputs appear only on success.
#include <string>

#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "message_box.h"
#include "output_files.h"
#include "wave_combine.h"
#include "wave_split.h"
#include "wave_to_bwf.h"

using namespace vantrel::legacy;
using output_commit::same_file;

namespace {

bool Given(const char* path) { return path != nullptr && path[0] != '\0'; }

}  // namespace

extern "C" int32_t SplitWave(const char* inPath, const char* outLeftPath, const char* outRightPath) {
    if (!Given(inPath) || !Given(outLeftPath) || !Given(outRightPath)) return 0;
    if (same_file(inPath, outLeftPath) || same_file(inPath, outRightPath) || same_file(outLeftPath, outRightPath))
        return 0;
    auto in = FileStream::OpenForReading(inPath);
    if (!in) return 0;
    const WaveScan scan = ScanWave(*in);
    if (CheckSplit(*in, scan) != SplitRefusal::None) return 0;

    OutputFiles outs(OutputForm::Riff);
    if (!outs.Add(outLeftPath) || !outs.Add(outRightPath)) return 0;
    if (!WriteWaveSplit(*in, scan, outs.Stream(0), outs.Stream(1))) return 0;
    if (!in->Close()) return 0;
    return outs.Commit() ? 1 : 0;
}

extern "C" int32_t ConvertWAV2BWF(const char* inPath, const char* outPath) {
    if (!Given(inPath) || !Given(outPath) || same_file(inPath, outPath)) return 0;
    auto in = FileStream::OpenForReading(inPath);
    if (!in) return 0;
    const WaveScan scan = ScanWave(*in);
    if (CheckWaveToBwf(*in, scan) != BwfRefusal::None) return 0;

    OutputFiles outs(OutputForm::Riff);
    if (!outs.Add(outPath)) return 0;
    const int result = WriteWaveAsBwf(*in, scan, outs.Stream(0));
    if (result == 0 || !in->Close()) return 0;
    return outs.Commit() ? result : 0;
}

namespace {

struct CombineSide {
    const char* caption;  // of the open failure
    const char* bad_header;
    const char* bad_chunk_id;
};
constexpr CombineSide kLeftSide{"WAV (L) file", "Error! Left stream bad header.",
                                "Error! Left stream bad chunk id. BUG BUG BUG"};
constexpr CombineSide kRightSide{"WAV (R) file", "Error! Right stream bad header.",
                                 "Error! Right stream bad chunk id. BUG BUG BUG"};
constexpr const char* kCannotSave = "Error! Cannot Save Data to File";

// Shows the message a scanned input earns, if any; true when the input can be combined.
bool AcceptCombineInput(const WaveScan& scan, const CombineSide& side) {
    if (scan.problem == WaveProblem::NotRiff || scan.problem == WaveProblem::NotWave) {
        ShowMessage("", side.bad_header);
        return false;
    }
    if (!scan.printableIds) {
        ShowMessage("", side.bad_chunk_id);
        return false;
    }
    return scan.Ok();
}

}  // namespace

extern "C" int32_t CombineWave(const char* outPath, int32_t preferRightBext, const char* inLeftPath,
                               const char* inRightPath) {
    // A missing path is an input that cannot be opened or an output that cannot be created, and the
    // user is told so like any other.
    auto left_in = Given(inLeftPath) ? FileStream::OpenForReading(inLeftPath) : nullptr;
    if (!left_in) {
        ShowMessage(kLeftSide.caption, "Cannot Open WAV File");
        return 0;
    }
    auto right_in = Given(inRightPath) ? FileStream::OpenForReading(inRightPath) : nullptr;
    if (!right_in) {
        ShowMessage(kRightSide.caption, "Cannot Open WAV File");
        return 0;
    }
    const WaveScan left = ScanWave(*left_in);
    if (!AcceptCombineInput(left, kLeftSide)) return 0;
    const WaveScan right = ScanWave(*right_in);
    if (!AcceptCombineInput(right, kRightSide)) return 0;
    if (CheckCombine(left, right, preferRightBext) != CombineRefusal::None) return 0;

    if (!Given(outPath) || same_file(outPath, inLeftPath) || same_file(outPath, inRightPath)) {
        ShowMessage("", kCannotSave);
        return 0;
    }
    // A target the caller may not write, a folder or a device is one that cannot be created.
    OutputFiles outs(OutputForm::Riff);
    if (!outs.Add(outPath)) {
        ShowMessage("", kCannotSave);
        return 0;
    }
    BextPtr stamped;
    const BextChunk* bext = ChooseBext(left, right, preferRightBext, stamped);
    if (bext == nullptr || !WriteWaveCombine(*left_in, left, *right_in, right, *bext, outs.Stream(0))) return 0;
    if (!left_in->Close() || !right_in->Close()) return 0;
    return outs.Commit() ? 1 : 0;
}
