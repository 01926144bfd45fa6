// The WAV splitter's reader and writer on arbitrary bytes, entirely in memory.
#include <cstddef>
#include <cstdint>

#include "byte_stream.h"
#include "fuzz_support.h"
#include "wave_scan.h"
#include "wave_split.h"

using namespace legacy_conversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto in = MemoryStream::reader({data, size});
    const WaveScan scan = scan_wave(*in);
    if (check_split(*in, scan) != SplitRefusal::none) return 0;
    auto left = MemoryStream::writer(legacy_fuzz::kOutputCap);
    auto right = MemoryStream::writer(legacy_fuzz::kOutputCap);
    if (!write_wave_split(*in, scan, *left, *right)) return 0;
    legacy_fuzz::check_wave(left->bytes());
    legacy_fuzz::check_wave(right->bytes());
    if (left->bytes().size() != right->bytes().size()) __builtin_trap();
    // The length the size check predicts is the length written.
    if (left->bytes().size() != split_output_length(*in, scan)) __builtin_trap();
    return 0;
}
