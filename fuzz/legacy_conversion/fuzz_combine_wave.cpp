// The WAV combiner on a pair of arbitrary inputs: the first byte picks the bext preference, the
// next two where the rest is cut into the left and right files.
#include <cstddef>
#include <cstdint>

#include "byte_stream.h"
#include "fuzz_support.h"
#include "wave_combine.h"
#include "wave_scan.h"

using namespace vantrel::legacy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32_t prefer_right = data[0] & 3;
    const size_t cut = (size_t{data[1]} << 8 | data[2]) % (size - 2);
    const uint8_t* rest = data + 3;
    const size_t rest_size = size - 3;
    const size_t left_size = cut < rest_size ? cut : rest_size;
    auto left_in = MemoryStream::Reader({rest, left_size});
    auto right_in = MemoryStream::Reader({rest + left_size, rest_size - left_size});
    const WaveScan left = ScanWave(*left_in);
    const WaveScan right = ScanWave(*right_in);
    if (CheckCombine(left, right, prefer_right) != CombineRefusal::None) return 0;
    BextPtr stamped;
    const BextChunk* bext = ChooseBext(left, right, prefer_right, stamped);
    if (bext == nullptr) return 0;
    auto out = MemoryStream::Writer(legacy_fuzz::kOutputCap);
    if (!WriteWaveCombine(*left_in, left, *right_in, right, *bext, *out)) return 0;
    legacy_fuzz::CheckWave(out->Bytes());
    return 0;
}
