// The AIFF source scan and the three AIFF writers, plus both header probes, over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "aiff_source.h"
#include "aiff_to_aiff.h"
#include "aiff_to_wave.h"
#include "bext_chunk.h"
#include "byte_stream.h"
#include "header_probes.h"

using namespace vantrel::legacy;

namespace {

constexpr uint64_t kOutputCap = 4u << 20;

void ConvertAll(const uint8_t* data, size_t size) {
    auto in = MemoryStream::Reader({data, size});
    const auto source = ScanAiffSource(*in);
    if (!source) return;
    BextPtr bext = StampBextChunkAt("VZKCONVERT2BWFWAV%H%M%S", 0);
    if (!bext) return;
    {
        auto out = MemoryStream::Writer(kOutputCap);
        in->Seek(source->dataStart);
        WriteAiffAsWave(*in, *source, *bext, *out);
    }
    {
        auto again = MemoryStream::Reader({data, size});
        auto left = MemoryStream::Writer(kOutputCap);
        auto right = MemoryStream::Writer(kOutputCap);
        if (again->Seek(source->dataStart)) SplitAiffToWaves(*again, *source, *bext, *left, *right);
    }
    {
        auto again = MemoryStream::Reader({data, size});
        auto left = MemoryStream::Writer(kOutputCap);
        auto right = MemoryStream::Writer(kOutputCap);
        if (again->Seek(source->dataStart)) SplitAiffToAiffs(*again, *source, *left, *right);
    }
}

void Probe(const uint8_t* data, size_t size) {
    int32_t v[9] = {};
    auto in = MemoryStream::Reader({data, size});
    ProbeAiff(*in, {&v[0], &v[1], &v[2], &v[3], &v[4]});
    auto wave = MemoryStream::Reader({data, size});
    ProbeWave(*wave, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConvertAll(data, size);
    Probe(data, size);
    return 0;
}
