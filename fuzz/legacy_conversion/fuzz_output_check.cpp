// The read-back of finished outputs on arbitrary bytes: it must only ever answer, for both forms,
// and accept only files whose header and chunks agree with their length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_stream.h"
#include "fuzz_support.h"
#include "output_check.h"
#include "output_files.h"

using namespace legacy_conversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (OutputForm form : {OutputForm::riff, OutputForm::aiff}) {
        auto in = MemoryStream::reader({data, size});
        const bool whole = written_stream_is_whole(*in, size, form);
        if (whole && form == OutputForm::riff) legacy_fuzz::check_wave(std::vector<uint8_t>(data, data + size));
        auto shorter = MemoryStream::reader({data, size});
        if (size > 0 && written_stream_is_whole(*shorter, size - 1, form)) __builtin_trap();
    }
    return 0;
}
