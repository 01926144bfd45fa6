// Sources the AIFF exports must refuse, and the output rules: nothing is written for a refused
// source, an existing file at an output path survives a failure, outputs are never the input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "aiff_test_files.h"
#include "legacy_conversion/exports.h"

using namespace aiff_test;
using fixture::chunk;

namespace {

// n filler bytes, all 0x11.
Bytes samples(size_t n) { return Bytes(n, 0x11); }

// name becomes the gtest parameter name, and file is the whole input written to disk.
struct Hostile {
    const char* name;
    Bytes file;
};

// Each source starts from one valid COMM (2 channels, 4 frames, 16 bits, 44100 Hz) and a 16-byte
// SSND, which is 4 × 2 × 2 bytes and so matches the COMM exactly. Only the named change makes it
// invalid.
std::vector<Hostile> hostile_sources() {
    const Bytes comm = fixture::comm_body(2, 4, 16, 44100);
    const auto ssnd = chunk("SSND", fixture::ssnd_body(samples(16)));
    Bytes rate0 = comm;
    // Bytes 8 onward of a plain COMM are the 10-byte rate.
    std::fill(rate0.begin() + 8, rate0.end(), 0);
    Bytes rate_huge = comm;
    rate_huge[9] = 31;  // 2^32 Hz and above have no whole 32-bit rate
    Bytes truncated = fixture::aiff({chunk("COMM", comm), chunk("SSND", fixture::ssnd_body(samples(16)))});
    // Dropping 5 bytes leaves the SSND shorter than its declared size.
    truncated.resize(truncated.size() - 5);
    // The sources cover the wrong container or form type, a missing or misordered chunk, zero or
    // unsupported sizes, rates and compression types, and SSND offsets or sizes that reach past
    // the data. They also include chunk sizes declared far beyond the file, and a chunk id holding
    // a control byte.
    return {
        {"empty", {}},
        {"riff_not_form", fixture::wav(2, 44100, 16, samples(16))},
        {"form_of_other_type", fixture::aiff({chunk("COMM", comm), ssnd}, {}, "8SVX")},
        {"no_ssnd", fixture::aiff({chunk("COMM", comm)})},
        {"no_comm", fixture::aiff({ssnd})},
        {"ssnd_before_comm", fixture::aiff({ssnd, chunk("COMM", comm)})},
        {"zero_channels", fixture::aiff({chunk("COMM", fixture::comm_body(0, 4, 16, 44100)), ssnd})},
        {"zero_bits", fixture::aiff({chunk("COMM", fixture::comm_body(2, 4, 0, 44100)), ssnd})},
        {"five_byte_samples", fixture::aiff({chunk("COMM", fixture::comm_body(2, 4, 40, 44100)), ssnd})},
        {"sixty_five_bits", fixture::aiff({chunk("COMM", fixture::comm_body(2, 4, 65, 44100)), ssnd})},
        {"rate_zero", fixture::aiff({chunk("COMM", rate0), ssnd})},
        {"rate_too_large", fixture::aiff({chunk("COMM", rate_huge), ssnd})},
        {"short_comm", fixture::aiff({chunk("COMM", Bytes(comm.begin(), comm.begin() + 14)), ssnd})},
        {"aifc_without_type", fixture::aiff({chunk("COMM", comm), ssnd}, {}, "AIFC")},
        {"aifc_ulaw",
         fixture::aiff({chunk("COMM", fixture::comm_aifc_body(2, 4, 16, 44100, "ulaw", "")), ssnd}, {}, "AIFC")},
        {"aifc_ima4",
         fixture::aiff({chunk("COMM", fixture::comm_aifc_body(2, 4, 16, 44100, "ima4", "")), ssnd}, {}, "AIFC")},
        {"fl32_of_16_bits",
         fixture::aiff({chunk("COMM", fixture::comm_aifc_body(2, 4, 16, 44100, "fl32", "")), ssnd}, {}, "AIFC")},
        {"ssnd_shorter_than_header", fixture::aiff({chunk("COMM", comm), chunk("SSND", Bytes{0, 0, 0, 0})})},
        {"ssnd_offset_past_end",
         fixture::aiff(
             {chunk("COMM", comm), chunk("SSND", fixture::cat(fixture::be32(17), fixture::be32(0), samples(16)))})},
        {"ssnd_truncated", truncated},
        {"ssnd_size_ffffffff",
         fixture::aiff(
             {chunk("COMM", comm), fixture::chunk_lying("SSND", fixture::ssnd_body(samples(16)), 0xFFFFFFFF)})},
        {"comm_size_80000000", fixture::aiff({fixture::chunk_lying("COMM", comm, 0x80000000), ssnd})},
        {"control_byte_in_id", fixture::aiff({chunk("CO\x01M", Bytes{1, 2}), chunk("COMM", comm), ssnd})},
    };
}

class AiffRefusal : public ::testing::TestWithParam<Hostile> {};

// Every source must be refused by all three exports. The directory must end with only the input,
// so no export leaves an empty or partial file.
TEST_P(AiffRefusal, EveryExportGivesZeroAndNoOutput) {
    fixture::TempDir dir;
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, GetParam().file);
    const std::string l = dir / "l", r = dir / "r", o = dir / "o";
    EXPECT_EQ(ConvertAIFF2WAVE(in.c_str(), o.c_str()), 0);
    EXPECT_EQ(SplitAIFF2WAVE(in.c_str(), l.c_str(), r.c_str()), 0);
    EXPECT_EQ(SplitAIFF2AIFF(in.c_str(), l.c_str(), r.c_str()), 0);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.aiff"});
}

INSTANTIATE_TEST_SUITE_P(Sources, AiffRefusal, ::testing::ValuesIn(hostile_sources()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A missing input, a null input, or a null or empty output path gives 0. The directory stays
// empty, since the input is never written.
TEST(AiffOutputs, MissingInputOrPathGivesZero) {
    fixture::TempDir dir;
    const std::string missing = dir / "missing.aiff";
    const std::string o = dir / "o";
    EXPECT_EQ(ConvertAIFF2WAVE(missing.c_str(), o.c_str()), 0);
    EXPECT_EQ(ConvertAIFF2WAVE(nullptr, o.c_str()), 0);
    EXPECT_EQ(SplitAIFF2WAVE(missing.c_str(), nullptr, o.c_str()), 0);
    EXPECT_EQ(SplitAIFF2AIFF(missing.c_str(), "", o.c_str()), 0);
    EXPECT_TRUE(dir.entries().empty());
}

// Spelling the input as dir/./in.aiff must still be caught, so the check compares more than the
// raw path strings. Both outputs naming one file is refused too, and the input stays unchanged
// byte for byte.
TEST(AiffOutputs, AnOutputThatIsTheInputIsRefused) {
    fixture::TempDir dir;
    const std::string in = dir / "in.aiff";
    const Bytes source = make_aiff({"AIFF", "", 16}, 2, 50);
    fixture::write_file(in, source);
    const std::string other = dir / "other";
    const std::string via_dot = dir / "./in.aiff";
    EXPECT_EQ(ConvertAIFF2WAVE(in.c_str(), via_dot.c_str()), 0);
    EXPECT_EQ(SplitAIFF2WAVE(in.c_str(), other.c_str(), in.c_str()), 0);
    EXPECT_EQ(SplitAIFF2AIFF(in.c_str(), in.c_str(), other.c_str()), 0);
    EXPECT_EQ(SplitAIFF2WAVE(in.c_str(), other.c_str(), other.c_str()), 0) << "both outputs one file";
    EXPECT_EQ(SplitAIFF2AIFF(in.c_str(), other.c_str(), other.c_str()), 0);
    EXPECT_EQ(fixture::read_file(in), source);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.aiff"});
}

// The source has 0 bits, so it is refused. The existing o.wav must keep its content rather than
// being truncated or replaced.
TEST(AiffOutputs, AFileAtTheOutputPathSurvivesARefusal) {
    fixture::TempDir dir;
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, fixture::aiff({chunk("COMM", fixture::comm_body(2, 4, 0, 44100))}));
    const std::string o = dir / "o.wav";
    fixture::write_file(o, fixture::text("keep me"));
    EXPECT_EQ(ConvertAIFF2WAVE(in.c_str(), o.c_str()), 0);
    EXPECT_EQ(fixture::read_file(o), fixture::text("keep me"));
}

using Export = int32_t (*)(const std::string&, const std::string&, const std::string&);

// Runs in a child process: files may not grow beyond 30,000 bytes, and a write past that fails.
[[noreturn]] void run_with_file_size_limit(Export run, const std::string& in, const std::string& l,
                                           const std::string& r) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past 30000 bytes fails with an error instead of killing the
    // child.
    const rlimit limit{30000, 30000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int32_t result = run(in, l, r);
    // _Exit skips atexit handlers and static destructors in the child. The child exits with 0 only
    // if the export returned 0 and left neither output.
    std::_Exit(result == 0 && !exists(l) && !exists(r) ? 0 : 1);
}

// A write that fails part-way (the file-size limit stands in for a full disk) gives 0 and
// leaves no output, for each export.
TEST(AiffOutputs, AFailedWriteGivesZeroAndNoOutput) {
    fixture::TempDir dir;
    const std::string in = dir / "in.aiff";
    // 20000 stereo 16-bit frames make 80000 data bytes, so a convert (80000) and each split side
    // (40000) must all cross the 30000-byte limit.
    fixture::write_file(in, make_aiff({"AIFF", "", 16}, 2, 20000));
    const std::string l = dir / "l", r = dir / "r";
    // Capture-less lambdas convert to function pointers, which lets all three exports share one
    // signature. Convert ignores the third path.
    const Export exports[] = {
        [](const std::string& i, const std::string& a, const std::string&) {
            return ConvertAIFF2WAVE(i.c_str(), a.c_str());
        },
        [](const std::string& i, const std::string& a, const std::string& b) {
            return SplitAIFF2WAVE(i.c_str(), a.c_str(), b.c_str());
        },
        [](const std::string& i, const std::string& a, const std::string& b) {
            return SplitAIFF2AIFF(i.c_str(), a.c_str(), b.c_str());
        },
    };
    for (Export run : exports) {
        // EXPECT_EXIT runs the call in a child process, so the size limit and ignored signal never
        // reach the test process itself.
        EXPECT_EXIT(run_with_file_size_limit(run, in, l, r), ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.aiff"});
    }
}

}  // namespace
