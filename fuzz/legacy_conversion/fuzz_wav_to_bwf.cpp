// The WAV-to-BWF reader and writer on arbitrary bytes, entirely in memory.
#include <cstddef>
#include <cstdint>

#include "byte_stream.h"
#include "fuzz_support.h"
#include "wave_scan.h"
#include "wave_to_bwf.h"

using namespace legacy_conversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto in = MemoryStream::reader({data, size});
    const WaveScan scan = scan_wave(*in);
    if (check_wave_to_bwf(*in, scan) != BwfRefusal::none) return 0;
    auto out = MemoryStream::writer(legacy_fuzz::kOutputCap);
    const int result = write_wave_as_bwf(*in, scan, *out);
    if (result == 0) return 0;
    if (result != (scan.bext ? 2 : 1)) __builtin_trap();
    legacy_fuzz::check_wave(out->bytes());
    // The length the size check predicts is the length written.
    if (out->bytes().size() != bwf_output_length(*in, scan)) __builtin_trap();
    return 0;
}
