// Runs one talvorn operation in a process of its own, so that tests can run it under strace's
// fault injection or under resource limits. Prints the operation's result on the first line and
// the context's error text after it; exits 0 when the operation succeeded.
//   job_runner split IN OUT...      job_runner combine OUT IN...      job_runner convert IN OUT IN OUT...
// "split@RATE" and "convert@RATE" resample every output to RATE (Hz).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "talvorn/dsp_sc.h"

namespace {

struct InputFormat {
    int channels = 0, bits = 0, is_float = 0;
};

// Probes the input as the program does, keeping what an output format change needs.
bool add_input(int handle, const std::string& path, InputFormat& format) {
    int block_align = 0, rate = 0, big_endian = 0, data_offset = 0, has_bext = 0, major = 0, mask = 0;
    uint32_t data_length = 0;
    SF_BROADCAST_INFO bext{};
    UMID_CHUNK umid{};
    return dsp_sc_add_input_ex(handle, path.c_str(), format.channels, format.bits, block_align, rate, format.is_float,
                               big_endian, data_offset, data_length, has_bext, major, bext, umid, mask) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string op = argv[1];
    int rate = 0;
    if (const auto at = op.find('@'); at != std::string::npos) {
        rate = std::stoi(op.substr(at + 1));
        op.resize(at);
    }
    std::vector<std::string> ins, outs;
    for (int k = 2; k < argc; ++k) {
        const bool output = op == "split" ? k > 2 : op == "combine" ? k == 2 : (k % 2) == 1;
        (output ? outs : ins).emplace_back(argv[k]);
    }
    int handle = 0;
    dsp_sc_start(handle);
    bool probed = true;
    std::vector<InputFormat> formats(ins.size());
    for (std::size_t k = 0; k < ins.size(); ++k) probed = add_input(handle, ins[k], formats[k]) && probed;
    std::vector<int> indexes;
    for (const auto& out : outs) {
        int index = 0;
        dsp_sc_add_output(handle, out.c_str(), index);
        indexes.push_back(index);
    }
    // Split sends every output at output 0's rate; convert gives output k input k's channels.
    if (rate > 0 && probed) {
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            const InputFormat& format = formats[op == "split" ? 0 : k];
            const int channels = op == "split" ? 1 : format.channels;
            dsp_sc_adj_output_format(handle, indexes[k], channels, format.bits, rate, format.is_float);
        }
    }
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
