// Runs one talvorn operation in a process of its own, so that tests can run it under strace's
// fault injection. Prints the operation's result on the first line and the context's error text
// after it; exits 0 when the operation succeeded.
//   job_runner split IN OUT...      job_runner combine OUT IN...      job_runner convert IN OUT IN OUT...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "talvorn/dsp_sc.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string op = argv[1];
    std::vector<std::string> ins, outs;
    for (int k = 2; k < argc; ++k) {
        const bool output = op == "split" ? k > 2 : op == "combine" ? k == 2 : (k % 2) == 1;
        (output ? outs : ins).emplace_back(argv[k]);
    }
    int handle = 0;
    dsp_sc_start(handle);
    int channels = 0, index = 0;
    bool probed = true;
    for (const auto& in : ins) probed = dsp_sc_add_input(handle, in.c_str(), channels) == 1 && probed;
    for (const auto& out : outs) dsp_sc_add_output(handle, out.c_str(), index);
    // A caller does not run a job whose inputs could not all be opened.
    const int result = !probed           ? 0
                       : op == "split"   ? dsp_sc_do_split(handle)
                       : op == "combine" ? dsp_sc_do_combine(handle)
                                         : dsp_sc_do_convert(handle);
    std::vector<char> text(1 << 16);
    dsp_sc_get_error(handle, text.data(), static_cast<int>(text.size()));
    const int ended = dsp_sc_end(handle);
    std::printf("%d%d\n%s", result, ended, text.data());
    return result == 1 ? 0 : 1;
}
