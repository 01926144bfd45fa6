// ConvertTDMtoWave: bound by its C++ name only (the exports.h declaration has C++ linkage).
#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "message_box.h"
#include "output_files.h"
#include "triple_dat.h"

using namespace legacy_conversion;
using output_commit::same_file;

namespace {

int32_t cannot_save() {
    show_message("", "Error! Cannot Save Data to File");
    return 0;
}

}  // namespace

int32_t ConvertTDMtoWave(const char* inPath, const char* outPath, int32_t tdmSampleRate, int32_t /*unused*/,
                         int32_t tdmChannels) {
    const bool stereo = tdmChannels == 2;
    auto in = inPath != nullptr ? FileStream::open_for_reading(inPath) : nullptr;
    if (!in) {
        show_message("TripleDat file", "Cannot Open TripleDat File");
        return 0;
    }
    const uint64_t frames = tdm_frames(in->length(), stereo);
    // Refused before anything is created: the input itself, a rate of 0 or below, or more audio
    // than the 32-bit WAV sizes can describe.
    if (outPath == nullptr || *outPath == '\0' || same_file(inPath, outPath)) return cannot_save();
    if (tdmSampleRate <= 0 || !tdm_wave_fits(frames, static_cast<uint32_t>(tdmSampleRate), stereo)) return 0;

    OutputFiles outs(OutputForm::riff);
    if (!outs.add(outPath)) return cannot_save();
    if (!write_tdm_wave(*in, outs.stream(0), static_cast<uint32_t>(tdmSampleRate), frames, stereo) || !outs.commit())
        return cannot_save();
    return 1;
}
