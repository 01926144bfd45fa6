// The WAV-to-BWF reader and writer on arbitrary bytes, entirely in memory.
#include <cstddef>
#include <cstdint>

#include "byte_stream.h"
#include "fuzz_support.h"
#include "wave_scan.h"
#include "wave_to_bwf.h"

using namespace vantrel::legacy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto in = MemoryStream::Reader({data, size});
    const WaveScan scan = ScanWave(*in);
    if (CheckWaveToBwf(*in, scan) != BwfRefusal::None) return 0;
    auto out = MemoryStream::Writer(legacy_fuzz::kOutputCap);
    const int result = WriteWaveAsBwf(*in, scan, *out);
    if (result == 0) return 0;
    if (result != (scan.bext ? 2 : 1)) __builtin_trap();
    legacy_fuzz::CheckWave(out->Bytes());
    // The length the size check predicts is the length written.
    if (out->Bytes().size() != BwfOutputLength(*in, scan)) __builtin_trap();
    return 0;
}
