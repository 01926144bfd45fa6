// The WAV combiner on a pair of arbitrary inputs: the first byte picks the bext preference, the
// next two where the rest is cut into the left and right files.
#include <cstddef>
#include <cstdint>

#include "byte_stream.h"
#include "fuzz_support.h"
#include "wave_combine.h"
#include "wave_scan.h"

using namespace legacy_conversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32_t prefer_right = data[0] & 3;
    const size_t cut = (size_t{data[1]} << 8 | data[2]) % (size - 2);
    const uint8_t* rest = data + 3;
    const size_t rest_size = size - 3;
    const size_t left_size = cut < rest_size ? cut : rest_size;
    auto left_in = MemoryStream::reader({rest, left_size});
    auto right_in = MemoryStream::reader({rest + left_size, rest_size - left_size});
    const WaveScan left = scan_wave(*left_in);
    const WaveScan right = scan_wave(*right_in);
    if (check_combine(left, right, prefer_right) != CombineRefusal::none) return 0;
    BextPtr stamped;
    const BextChunk* bext = choose_bext(left, right, prefer_right, stamped);
    if (bext == nullptr) return 0;
    auto out = MemoryStream::writer(legacy_fuzz::kOutputCap);
    if (!write_wave_combine(*left_in, left, *right_in, right, *bext, *out)) return 0;
    legacy_fuzz::check_wave(out->bytes());
    return 0;
}
