// Containers by the length of what they will hold: a WAVE output past the RIFF size limit is
// written as RF64 with the same encoding, one under it exactly as before, and a container that
// cannot hold the size is refused before anything is written. The limit is lowered for the tests;
// TALVORN_LARGE_TEST=1 also writes a real output above 4 GiB.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "context_registry.h"
#include "child_wait.h"
#include "operation_support.h"
#include "output_size.h"

using namespace ops_test;

namespace {

// One planned-size case: the format asked for, the planned sample-data bytes, and the format
// format_for_size must return, where 0 means the output is refused.
struct SizeCase {
    const char* name;
    int format;
    uint64_t bytes;
    int expected;
};

class FormatForSize : public ::testing::TestWithParam<SizeCase> {};

// Every case runs against a limit of 1000 bytes, which is the third argument.
TEST_P(FormatForSize, KeepsSwitchesToRf64OrRefuses) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(talvorn::format_for_size(c.format, c.bytes, 1000), c.expected);
}

// A WAV at exactly 1000 bytes stays WAV, while 1001 bytes switches WAV or WAVEX to RF64 and keeps
// the encoding bits. AIFF and AU past the limit give 0. W64, CAF, FLAC and RF64 come back
// unchanged even at 2^30 bytes.
INSTANTIATE_TEST_SUITE_P(
    Limit1000, FormatForSize,
    ::testing::Values(
        SizeCase{"WavAtTheLimit", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        SizeCase{"WavPastIt", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1001, SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
        SizeCase{"WavexPastIt", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 5000, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        SizeCase{"AiffPastIt", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1001, 0},
        SizeCase{"AuPastIt", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1001, 0},
        SizeCase{"AiffUnderIt", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 999, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        SizeCase{"W64PastIt", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1 << 30, SF_FORMAT_W64 | SF_FORMAT_PCM_16},
        SizeCase{"CafPastIt", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1 << 30, SF_FORMAT_CAF | SF_FORMAT_PCM_16},
        SizeCase{"FlacPastIt", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1 << 30, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        SizeCase{"Rf64PastIt", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 1 << 30, SF_FORMAT_RF64 | SF_FORMAT_PCM_24}),
    [](const ::testing::TestParamInfo<SizeCase>& param_info) { return std::string(param_info.param.name); });

// Bytes a sample of each encoding takes at most, which decide between RIFF and RF64.
struct WidthCase {
    const char* name;
    int encoding;
    // Expected bytes per sample for this encoding. ALAC is counted at its widest sample, 3 bytes
    // for 20-bit and 4 for 32-bit.
    uint64_t bytes;
};
// Gives gtest a readable case name in failure output instead of a raw dump of the struct's bytes.
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class PlannedDataBytes : public ::testing::TestWithParam<WidthCase> {};

TEST_P(PlannedDataBytes, CountsEverySampleAtItsWidth) {
    const WidthCase& c = GetParam();
    // Two channels of 1000 frames are 2000 samples, so PCM_24 must give 2000 x 3 = 6000 and DOUBLE
    // 2000 x 8 = 16000.
    EXPECT_EQ(talvorn::planned_data_bytes(SF_FORMAT_WAV | c.encoding, 2, 1000), 2000 * c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, PlannedDataBytes,
    ::testing::Values(WidthCase{"SignedEightBit", SF_FORMAT_PCM_S8, 1},
                      WidthCase{"UnsignedEightBit", SF_FORMAT_PCM_U8, 1}, WidthCase{"SixteenBit", SF_FORMAT_PCM_16, 2},
                      WidthCase{"TwentyFourBit", SF_FORMAT_PCM_24, 3}, WidthCase{"ThirtyTwoBit", SF_FORMAT_PCM_32, 4},
                      WidthCase{"Float", SF_FORMAT_FLOAT, 4}, WidthCase{"Double", SF_FORMAT_DOUBLE, 8},
                      WidthCase{"Alac20", SF_FORMAT_ALAC_20, 3}, WidthCase{"Alac32", SF_FORMAT_ALAC_32, 4},
                      WidthCase{"Ulaw", SF_FORMAT_ULAW, 1}),
    [](const ::testing::TestParamInfo<WidthCase>& param_info) { return std::string(param_info.param.name); });

// Each pair is {frames, rate}. 4800 frames at 48000 count as-is, and the pair with rate 0 adds its
// 100 frames unchanged, for a total of 4900.
TEST(PlannedFrames, ResampledPartsRoundUpAndUnchangedOnesStay) {
    EXPECT_EQ(talvorn::planned_frames({{4800, 48000}, {100, 0}}, 48000), 4900u);
    // 44100 frames at 44100 Hz become one second at 48000. The bounds allow up to 100 frames of
    // rounding up.
    const uint64_t resampled = talvorn::planned_frames({{44100, 44100}}, 48000);
    EXPECT_GE(resampled, 48000u);
    EXPECT_LE(resampled, 48100u);
    // 2 channels x 1000 frames x 3 bytes gives 6000.
    EXPECT_EQ(talvorn::planned_data_bytes(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 1000), 6000u);
}

// Returns the container magic of a file. The five zeroed chars make a missing or short file yield
// a shorter, still terminated string.
std::string first_four_bytes(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    char magic[5] = {};
    if (file != nullptr) {
        // The read count is ignored because the zero-filled buffer already covers a short read.
        [[maybe_unused]] auto n = std::fread(magic, 1, 4, file);
        std::fclose(file);
    }
    return magic;
}

// Split, combine and convert with the RIFF limit lowered to 1000 bytes of sample data.
struct JobCase {
    const char* name;
    const char* extension;
    // Chooses a source long enough that each split output passes the lowered limit.
    bool over_the_limit;
    bool refused;  // the container cannot hold the output
};

class LimitedJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(LimitedJob, WritesRf64OnlyPastTheLimitAndRefusesWhatCannotHoldIt) {
    const JobCase& c = GetParam();
    fixture::TempDir dir;
    const std::string source = dir.file("source.wav");
    const long frames = c.over_the_limit ? 4800 : 200;  // 9600 or 400 bytes per mono output
    // A stereo source. Split writes each channel to its own mono output, and both outputs use the
    // extension under test.
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, frames, noise);
    const std::string left = dir.file(std::string("l") + c.extension), right = dir.file(std::string("r") + c.extension);

    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    ctx.output(left);
    ctx.output(right);
    // The limit is lowered through the registry after the outputs are declared and before split
    // runs, so only this job sees it.
    talvorn::registry::find(ctx.handle())->riff_data_limit = 1000;
    const int result = dsp_sc_do_split(ctx.handle());
    // The error text is taken before ctx.end() ends the context.
    const std::string error = ctx.error();
    ASSERT_EQ(ctx.end(), 1);

    if (c.refused) {
        EXPECT_EQ(result, 0);
        EXPECT_NE(error.find("more than its container can hold"), std::string::npos) << error;
        // Only the source is left in the directory, so a refused job wrote no partial outputs.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
        return;
    }
    ASSERT_EQ(result, 1) << error;
    const Sound in = read_sound(source);
    const std::string outputs[2] = {left, right};
    for (int channel = 0; channel < 2; ++channel) {
        const Sound out = read_sound(outputs[channel]);
        ASSERT_EQ(out.frames(), frames);
        const int container = out.info.format & SF_FORMAT_TYPEMASK;
        if (std::string(c.extension) == ".wav") {
            // Under the limit, a .wav output reads back as WAVEX with a RIFF header. Over it, the
            // output is RF64 with an RF64 header.
            EXPECT_EQ(container, c.over_the_limit ? SF_FORMAT_RF64 : SF_FORMAT_WAVEX) << outputs[channel];
            EXPECT_EQ(first_four_bytes(outputs[channel]), c.over_the_limit ? "RF64" : "RIFF");
        }
        // The encoding stays 16-bit PCM whether or not the container changed.
        EXPECT_EQ(out.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
        // Output channel 0 must match the source channel it was split from, sample for sample.
        for (long f = 0; f < frames; ++f) ASSERT_EQ(out.at(f, 0), in.at(f, channel)) << f;
    }
    // An independent reader sees the same length.
    const std::string probe = "ffprobe -v error -show_entries stream=duration_ts -of csv=p=0 " + quoted(left) + " > " +
                              quoted(dir.file("probe.txt"));
    // Runs ffprobe through the shell with its output redirected to probe.txt, so ffprobe must be
    // on the path.
    ASSERT_EQ(fixture::run_command(probe), 0);
    std::ifstream text(dir.file("probe.txt"));
    long duration = 0;
    ASSERT_TRUE(text >> duration);
    // The stream's duration_ts must equal the frame count for every container that was not
    // refused.
    EXPECT_EQ(duration, frames);
}

// Only AIFF and AU over the limit are refused. W64 over the limit is written in its own container.
INSTANTIATE_TEST_SUITE_P(
    Containers, LimitedJob,
    ::testing::Values(JobCase{"WavUnder", ".wav", false, false}, JobCase{"WavOver", ".wav", true, false},
                      JobCase{"AiffUnder", ".aif", false, false}, JobCase{"AiffOver", ".aif", true, true},
                      JobCase{"AuOver", ".au", true, true}, JobCase{"W64Over", ".w64", true, false}),
    [](const ::testing::TestParamInfo<JobCase>& param_info) { return std::string(param_info.param.name); });

// Combine and convert plan their lengths too: the combined output is as long as its longest input,
// the converted one as its input at the output's rate.
TEST(LimitedJob, CombineAndConvertWriteRf64PastTheLimit) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav");
    write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 100, noise);
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 300, noise);
    {
        Context ctx;
        ASSERT_EQ(ctx.input(left), 1);
        ASSERT_EQ(ctx.input(right), 1);
        ctx.output(dir.file("lr.wav"));
        talvorn::registry::find(ctx.handle())->riff_data_limit = 1000;  // 300 frames x 2 x 2 bytes = 1200
        // Combine makes a stereo output as long as the longer input, 300 frames.
        ASSERT_EQ(dsp_sc_do_combine(ctx.handle()), 1) << ctx.error();
    }
    EXPECT_EQ(first_four_bytes(dir.file("lr.wav")), "RF64");
    // The 100-frame input does not shorten the combined output.
    EXPECT_EQ(read_sound(dir.file("lr.wav")).frames(), 300);
    {
        Context ctx;
        ASSERT_EQ(ctx.input(left), 1);
        const int index = ctx.output(dir.file("up.wav"));
        dsp_sc_adj_output_format(ctx.handle(), index, 1, 16, 576000, 0);  // 100 frames become 1200: 2400 bytes
        talvorn::registry::find(ctx.handle())->riff_data_limit = 1000;
        ASSERT_EQ(dsp_sc_do_convert(ctx.handle()), 1) << ctx.error();
    }
    EXPECT_EQ(first_four_bytes(dir.file("up.wav")), "RF64");
    // The resampled length may differ from 1200 by one frame.
    EXPECT_NEAR(static_cast<double>(read_sound(dir.file("up.wav")).frames()), 1200.0, 1.0);
}

// A 64-bit float output takes 8 bytes a sample: 100 mono frames are 800 bytes, past a limit of 700.
TEST(LimitedJob, ADoubleOutputIsPlannedAtEightBytesASample) {
    fixture::TempDir dir;
    const std::string source = dir.file("source.wav"), out = dir.file("out.wav");
    // The integer noise is divided by 2^32 so the double samples are small fractions.
    write_double_file(source, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000, 1, 100,
                      [](long frame, int channel) { return noise(frame, channel) / 4294967296.0; });
    {
        Context ctx;
        ASSERT_EQ(ctx.input(source), 1);
        ctx.output(out);
        // 100 mono frames at 8 bytes are 800 bytes, so a limit of 700 forces RF64 only if the
        // planner counts doubles at their full width.
        talvorn::registry::find(ctx.handle())->riff_data_limit = 700;
        ASSERT_EQ(dsp_sc_do_convert(ctx.handle()), 1) << ctx.error();
    }
    EXPECT_EQ(first_four_bytes(out), "RF64");
    const Sound in = read_sound(source), got = read_sound(out);
    EXPECT_EQ(got.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_DOUBLE);
    // Identical samples show the output was not narrowed to a smaller encoding.
    EXPECT_EQ(got.samples, in.samples);
}

// Sample data exactly as large as the limit still fits a RIFF header; one byte less of limit does not.
TEST(LimitedJob, DataEqualToTheLimitStaysRiff) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav");
    write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 100, noise);
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 300, noise);
    // The same 1200-byte combine is run twice. A limit of 1200 keeps RIFF and a limit of 1199
    // switches to RF64, which pins the comparison as "greater than".
    for (const auto& [limit, magic] : {std::pair<uint64_t, const char*>{1200, "RIFF"}, {1199, "RF64"}}) {
        // Each limit writes its own file so the two results do not overwrite each other.
        const std::string out = dir.file("lr" + std::to_string(limit) + ".wav");
        {
            Context ctx;
            ASSERT_EQ(ctx.input(left), 1);
            ASSERT_EQ(ctx.input(right), 1);
            ctx.output(out);
            talvorn::registry::find(ctx.handle())->riff_data_limit = limit;  // 300 frames x 2 x 2 bytes = 1200
            ASSERT_EQ(dsp_sc_do_combine(ctx.handle()), 1) << ctx.error();
        }
        EXPECT_EQ(first_four_bytes(out), magic) << limit;
        EXPECT_EQ(read_sound(out).frames(), 300) << limit;
    }
}

// A real output above 4 GiB: two mono inputs of 2^30 + 48000 16-bit frames combined into one
// stereo file. Needs about 6.5 GB of disk and some minutes, so it runs only when asked for.
TEST(LargeOutput, ACombinedFileAbove4GiBReadsBackWhole) {
    // The test runs only when the variable is exactly "1". Any other value or an unset variable
    // skips it.
    const char* wanted = std::getenv("TALVORN_LARGE_TEST");
    if (wanted == nullptr || std::string(wanted) != "1")
        GTEST_SKIP() << "set TALVORN_LARGE_TEST=1 to write a file above 4 GiB";
    fixture::TempDir dir;
    const std::string mono = dir.file("mono.wav"), out = dir.file("both.wav");
    // Stereo 16-bit output at this length is 4 x (2^30 + 48000) bytes, 192000 bytes past 4 GiB.
    const sf_count_t frames = (sf_count_t{1} << 30) + 48000;
    {
        // The source is W64, a container that format_for_size leaves unchanged at any size.
        fixture::SoundWriter file(mono, SF_FORMAT_W64 | SF_FORMAT_PCM_16, 48000, 1);
        // Writes in blocks of 2^20 frames. The last block is cut to the frames that remain.
        std::vector<short> block(1 << 20);
        for (sf_count_t done = 0; done < frames;) {
            const sf_count_t n = std::min<sf_count_t>(static_cast<sf_count_t>(block.size()), frames - done);
            // Each sample is its frame index times 7, truncated to short, so any position can be
            // checked on read-back.
            for (sf_count_t k = 0; k < n; ++k) block[static_cast<size_t>(k)] = static_cast<short>((done + k) * 7);
            ASSERT_EQ(sf_writef_short(file, block.data(), n), n);
            done += n;
        }
        ASSERT_NO_THROW(file.close());
    }
    Context ctx;
    ASSERT_EQ(ctx.input(mono), 1);
    // The same file is given twice, so both output channels must carry identical samples.
    ASSERT_EQ(ctx.input(mono), 1);
    ctx.output(out);
    // The default limit is used here, not a lowered one.
    ASSERT_EQ(dsp_sc_do_combine(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    // The source is deleted before read-back to free its disk space.
    fs::remove(mono);

    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(info.frames, frames);
    EXPECT_EQ(info.channels, 2);
    // Checks the first frames, frames at 2^29, and the last five frames, which lie past the 4 GiB
    // offset.
    for (sf_count_t at : {sf_count_t{0}, sf_count_t{1} << 29, frames - 5}) {
        ASSERT_EQ(sf_seek(file, at, SEEK_SET), at);
        // Five interleaved stereo frames take 10 shorts.
        short pair[10];
        ASSERT_EQ(sf_readf_short(file, pair, 5), 5);
        for (sf_count_t k = 0; k < 5; ++k) {
            EXPECT_EQ(pair[2 * k], static_cast<short>((at + k) * 7)) << at + k;
            EXPECT_EQ(pair[2 * k + 1], static_cast<short>((at + k) * 7)) << at + k;
        }
    }
    sf_close(file);
}

}  // namespace
