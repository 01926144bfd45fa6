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

using namespace legacy_conversion;
using output_commit::same_file;

namespace {

bool given(const char* path) { return path != nullptr && path[0] != '\0'; }

}  // namespace

extern "C" int32_t SplitWave(const char* inPath, const char* outLeftPath, const char* outRightPath) {
    if (!given(inPath) || !given(outLeftPath) || !given(outRightPath)) return 0;
    if (same_file(inPath, outLeftPath) || same_file(inPath, outRightPath) || same_file(outLeftPath, outRightPath))
        return 0;
    auto in = FileStream::open_for_reading(inPath);
    if (!in) return 0;
    const WaveScan scan = scan_wave(*in);
    if (check_split(*in, scan) != SplitRefusal::none) return 0;

    OutputFiles outs(OutputForm::riff);
    if (!outs.add(outLeftPath) || !outs.add(outRightPath)) return 0;
    if (!write_wave_split(*in, scan, outs.stream(0), outs.stream(1))) return 0;
    if (!in->close()) return 0;
    return outs.commit() ? 1 : 0;
}

extern "C" int32_t ConvertWAV2BWF(const char* inPath, const char* outPath) {
    if (!given(inPath) || !given(outPath) || same_file(inPath, outPath)) return 0;
    auto in = FileStream::open_for_reading(inPath);
    if (!in) return 0;
    const WaveScan scan = scan_wave(*in);
    if (check_wave_to_bwf(*in, scan) != BwfRefusal::none) return 0;

    OutputFiles outs(OutputForm::riff);
    if (!outs.add(outPath)) return 0;
    const int result = write_wave_as_bwf(*in, scan, outs.stream(0));
    if (result == 0 || !in->close()) return 0;
    return outs.commit() ? result : 0;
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
bool accept_combine_input(const WaveScan& scan, const CombineSide& side) {
    if (scan.problem == WaveProblem::not_riff || scan.problem == WaveProblem::not_wave) {
        show_message("", side.bad_header);
        return false;
    }
    if (!scan.printable_ids) {
        show_message("", side.bad_chunk_id);
        return false;
    }
    return scan.ok();
}

}  // namespace

extern "C" int32_t CombineWave(const char* outPath, int32_t preferRightBext, const char* inLeftPath,
                               const char* inRightPath) {
    // A missing path is an input that cannot be opened or an output that cannot be created, and the
    // user is told so like any other.
    auto left_in = given(inLeftPath) ? FileStream::open_for_reading(inLeftPath) : nullptr;
    if (!left_in) {
        show_message(kLeftSide.caption, "Cannot Open WAV File");
        return 0;
    }
    auto right_in = given(inRightPath) ? FileStream::open_for_reading(inRightPath) : nullptr;
    if (!right_in) {
        show_message(kRightSide.caption, "Cannot Open WAV File");
        return 0;
    }
    const WaveScan left = scan_wave(*left_in);
    if (!accept_combine_input(left, kLeftSide)) return 0;
    const WaveScan right = scan_wave(*right_in);
    if (!accept_combine_input(right, kRightSide)) return 0;
    if (check_combine(left, right, preferRightBext) != CombineRefusal::none) return 0;

    if (!given(outPath) || same_file(outPath, inLeftPath) || same_file(outPath, inRightPath)) {
        show_message("", kCannotSave);
        return 0;
    }
    // A target the caller may not write, a folder or a device is one that cannot be created.
    OutputFiles outs(OutputForm::riff);
    if (!outs.add(outPath)) {
        show_message("", kCannotSave);
        return 0;
    }
    BextPtr stamped;
    const BextChunk* bext = choose_bext(left, right, preferRightBext, stamped);
    if (bext == nullptr || !write_wave_combine(*left_in, left, *right_in, right, *bext, outs.stream(0))) return 0;
    if (!left_in->close() || !right_in->close()) return 0;
    return outs.commit() ? 1 : 0;
}
