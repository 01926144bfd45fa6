// The WAV splitter's reader and writer on arbitrary bytes, entirely in memory.
#include <cstddef>
#include <cstdint>

#include "byte_stream.h"
#include "fuzz_support.h"
#include "wave_scan.h"
#include "wave_split.h"

using namespace vantrel::legacy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto in = MemoryStream::Reader({data, size});
    const WaveScan scan = ScanWave(*in);
    if (CheckSplit(*in, scan) != SplitRefusal::None) return 0;
    auto left = MemoryStream::Writer(legacy_fuzz::kOutputCap);
    auto right = MemoryStream::Writer(legacy_fuzz::kOutputCap);
    if (!WriteWaveSplit(*in, scan, *left, *right)) return 0;
    legacy_fuzz::CheckWave(left->Bytes());
    legacy_fuzz::CheckWave(right->Bytes());
    if (left->Bytes().size() != right->Bytes().size()) __builtin_trap();
    // The length the size check predicts is the length written.
    if (left->Bytes().size() != SplitOutputLength(*in, scan)) __builtin_trap();
    return 0;
}
