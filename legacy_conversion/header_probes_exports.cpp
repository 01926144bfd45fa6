// GetWaveDetails and GetAIFCDetails: read-only probes for callers preparing a conversion.
#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "header_probes.h"

using namespace legacy_conversion;

// Opens inPath as a regular file and passes the out-pointers to probe_wave; the unused pointer is
// never written.
int32_t GetWaveDetails(int32_t* kind, const char* inPath, int32_t* bits, int32_t* blockAlign, int32_t* dataSize,
                       int32_t* channels, int32_t* sampleRate, int32_t* formatTag, int32_t* /*unused*/,
                       int32_t* dataOffset, int32_t* hasBext) {
    // A null path, or a file that cannot be opened as a regular file, gives 0 with no out-value
    // touched.
    if (inPath == nullptr) return 0;
    auto in = FileStream::open_for_reading(inPath);
    if (!in) return 0;
    return probe_wave(*in, {kind, bits, blockAlign, dataSize, channels, sampleRate, formatTag, dataOffset, hasBext});
}

// Same as GetWaveDetails for AIFF; the four unused pointers are never written, and the file closes
// when in goes out of scope.
int32_t GetAIFCDetails(int32_t* kind, const char* inPath, int32_t* bits, int32_t* /*unused4*/, int32_t* frames,
                       int32_t* channels, int32_t* sampleRate, int32_t* /*unused8*/, int32_t* /*unused9*/,
                       int32_t* /*unused10*/) {
    if (inPath == nullptr) return 0;
    auto in = FileStream::open_for_reading(inPath);
    if (!in) return 0;
    return probe_aiff(*in, {kind, bits, frames, channels, sampleRate});
}
