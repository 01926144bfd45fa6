// The AIFF source scan and the three AIFF writers, plus both header probes, over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "aiff_source.h"
#include "aiff_to_aiff.h"
#include "aiff_to_wave.h"
#include "bext_chunk.h"
#include "byte_stream.h"
#include "header_probes.h"

using namespace legacy_conversion;

namespace {

// Caps every in-memory output at 4 MiB, so a source that claims a huge length cannot grow a writer
// without bound.
constexpr uint64_t kOutputCap = 4u << 20;

// Runs the three converters only when the scan accepts the source, each on its own reader and
// writers, so one converter's reads and writes never shift another's position.
void convert_all(const uint8_t* data, size_t size) {
    auto in = MemoryStream::reader({data, size});
    const auto source = scan_aiff_source(*in);
    if (!source) return;
    // Stamped at the fixed time 0, so the bext chunk does not change between runs; without one, no
    // converter runs.
    BextPtr bext = stamp_bext_chunk_at("VZKCONVERT2BWFWAV%H%M%S", 0);
    if (!bext) return;
    {
        auto out = MemoryStream::writer(kOutputCap);
        in->seek(source->data_start);
        write_aiff_as_wave(*in, *source, *bext, *out);
    }
    {
        // The first reader's position has moved through the data, so each later converter opens a
        // fresh reader and runs only when the seek to the sample data succeeds.
        auto again = MemoryStream::reader({data, size});
        auto left = MemoryStream::writer(kOutputCap);
        auto right = MemoryStream::writer(kOutputCap);
        if (again->seek(source->data_start)) split_aiff_to_waves(*again, *source, *bext, *left, *right);
    }
    {
        auto again = MemoryStream::reader({data, size});
        auto left = MemoryStream::writer(kOutputCap);
        auto right = MemoryStream::writer(kOutputCap);
        if (again->seek(source->data_start)) split_aiff_to_aiffs(*again, *source, *left, *right);
    }
}

void probe(const uint8_t* data, size_t size) {
    // Shared out-slots: probe_aiff fills the first five, probe_wave all nine. The values are
    // discarded; only the probes finishing matters.
    int32_t v[9] = {};
    auto in = MemoryStream::reader({data, size});
    probe_aiff(*in, {&v[0], &v[1], &v[2], &v[3], &v[4]});
    auto wave = MemoryStream::reader({data, size});
    probe_wave(*wave, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]});
}

}  // namespace

// Both stages see the same bytes; probe() runs even when the scan refuses them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    convert_all(data, size);
    probe(data, size);
    return 0;
}
