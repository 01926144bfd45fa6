// The read-back of finished outputs on arbitrary bytes: it must only ever answer, for both forms,
// and accept only files whose header and chunks agree with their length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_stream.h"
#include "fuzz_support.h"
#include "output_check.h"
#include "output_files.h"

using namespace vantrel::legacy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (OutputForm form : {OutputForm::Riff, OutputForm::Aiff}) {
        auto in = MemoryStream::Reader({data, size});
        const bool whole = WrittenStreamIsWhole(*in, size, form);
        if (whole && form == OutputForm::Riff) legacy_fuzz::CheckWave(std::vector<uint8_t>(data, data + size));
        auto shorter = MemoryStream::Reader({data, size});
        if (size > 0 && WrittenStreamIsWhole(*shorter, size - 1, form)) __builtin_trap();
    }
    return 0;
}
