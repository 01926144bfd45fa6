// ConvertTDMtoWave: bound by its C++ name only (the exports.h declaration has C++ linkage).
#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "message_box.h"
#include "output_files.h"
#include "triple_dat.h"

using namespace vantrel::legacy;
using output_commit::same_file;

namespace {

int32_t CannotSave() {
    ShowMessage("", "Error! Cannot Save Data to File");
    return 0;
}

}  // namespace

int32_t ConvertTDMtoWave(const char* inPath, const char* outPath, int32_t tdmSampleRate, int32_t /*unused*/,
                         int32_t tdmChannels) {
    const bool stereo = tdmChannels == 2;
    auto in = inPath != nullptr ? FileStream::OpenForReading(inPath) : nullptr;
    if (!in) {
        ShowMessage("TripleDat file", "Cannot Open TripleDat File");
        return 0;
    }
    const uint64_t frames = TdmFrames(in->Length(), stereo);
    // Refused before anything is created: the input itself, a rate of 0 or below, or more audio
    // than the 32-bit WAV sizes can describe.
    if (outPath == nullptr || *outPath == '\0' || same_file(inPath, outPath)) return CannotSave();
    if (tdmSampleRate <= 0 || !TdmWaveFits(frames, static_cast<uint32_t>(tdmSampleRate), stereo)) return 0;

    OutputFiles outs(OutputForm::Riff);
    if (!outs.Add(outPath)) return CannotSave();
    if (!WriteTdmWave(*in, outs.Stream(0), static_cast<uint32_t>(tdmSampleRate), frames, stereo) || !outs.Commit())
        return CannotSave();
    return 1;
}
