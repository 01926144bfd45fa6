// Runs one talvorn operation from the command line, the way the program calls the library:
//   talvorn_cli split IN OUT...        one mono file per channel of IN
//   talvorn_cli combine IN... OUT      the channels of every IN, interleaved into OUT
//   talvorn_cli convert IN OUT RATE    IN resampled to RATE
//   talvorn_cli same A B               exit 0 when A and B hold the same samples (any container)
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "talvorn/context_guard.h"
#include "talvorn/dsp_sc.h"

namespace {

// The context every command runs in, ended when main returns on every path.
class Context : public talvorn::ContextGuard<> {
public:
    bool add_input(const char* path, int& channels, int& bits, int& is_float) {
        int block_align = 0, rate = 0, big_endian = 0, data_offset = 0, has_bext = 0, major = 0, mask = 0;
        uint32_t data_length = 0;
        SF_BROADCAST_INFO bext{};
        UMID_CHUNK umid{};
        return dsp_sc_add_input_ex(handle(), path, channels, bits, block_align, rate, is_float, big_endian, data_offset,
                                   data_length, has_bext, major, bext, umid, mask) == 1;
    }
    // Ends the context (completing the outputs); prints the error text on failure.
    int finish(int operation_result) {
        std::vector<char> text(1 << 16);
        dsp_sc_get_error(handle(), text.data(), static_cast<int>(text.size()));
        const bool ended = end();
        if (operation_result == 1 && ended) return 0;
        std::fprintf(stderr, "talvorn_cli: operation failed\n%s\n", text.data());
        return 1;
    }
};

int usage() {
    std::fprintf(stderr, "usage: talvorn_cli split IN OUT... | combine IN... OUT | convert IN OUT RATE | same A B\n");
    return 2;
}

int same_samples(const char* a_path, const char* b_path) {
    SF_INFO a_info{}, b_info{};
    SNDFILE* a = sf_open(a_path, SFM_READ, &a_info);
    SNDFILE* b = sf_open(b_path, SFM_READ, &b_info);
    int verdict = 1;
    if (a != nullptr && b != nullptr && a_info.channels == b_info.channels && a_info.frames == b_info.frames &&
        a_info.samplerate == b_info.samplerate) {
        const sf_count_t block = 65536;
        std::vector<double> x(static_cast<size_t>(block * a_info.channels)), y(x.size());
        verdict = 0;
        while (true) {
            const sf_count_t n = sf_readf_double(a, x.data(), block);
            const sf_count_t m = sf_readf_double(b, y.data(), block);
            if (n != m) {
                verdict = 1;
                break;
            }
            if (n == 0) break;
            for (sf_count_t k = 0; k < n * a_info.channels; ++k)
                if (x[static_cast<size_t>(k)] != y[static_cast<size_t>(k)]) {
                    verdict = 1;
                    break;
                }
            if (verdict != 0) break;
        }
    }
    if (a != nullptr) sf_close(a);
    if (b != nullptr) sf_close(b);
    return verdict;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "same") return argc == 4 ? same_samples(argv[2], argv[3]) : usage();

    Context ctx;
    int channels = 0, bits = 0, is_float = 0, index = 0;
    if (command == "split") {
        if (!ctx.add_input(argv[2], channels, bits, is_float)) return ctx.finish(0);
        for (int k = 3; k < argc; ++k) dsp_sc_add_output(ctx.handle(), argv[k], index);
        return ctx.finish(dsp_sc_do_split(ctx.handle()));
    }
    if (command == "combine" && argc >= 4) {
        for (int k = 2; k + 1 < argc; ++k)
            if (!ctx.add_input(argv[k], channels, bits, is_float)) return ctx.finish(0);
        dsp_sc_add_output(ctx.handle(), argv[argc - 1], index);
        return ctx.finish(dsp_sc_do_combine(ctx.handle()));
    }
    if (command == "convert" && argc == 5) {
        if (!ctx.add_input(argv[2], channels, bits, is_float)) return ctx.finish(0);
        dsp_sc_add_output(ctx.handle(), argv[3], index);
        dsp_sc_adj_output_format(ctx.handle(), index, channels, bits,
                                 static_cast<int>(std::strtol(argv[4], nullptr, 10)), is_float);
        return ctx.finish(dsp_sc_do_convert(ctx.handle()));
    }
    return usage();
}
