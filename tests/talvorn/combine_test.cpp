// Combine: channel order, lengths, silence padding (including unsigned 8-bit), block boundaries,
// mixed channel counts, 8-bit encodings, channel maps, and refusal of an output that is an input
// or of inputs at different rates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "operation_support.h"

using namespace ops_test;

namespace {

// The length cases use this count, twice it, and one past it. The padding is checked where a
// length lands exactly on a multiple of it and where it runs one frame past.
constexpr long kBlock = 40320;

// Combines the given inputs into output; returns the operation's result.
int combine(const std::vector<std::string>& inputs, const std::string& output, std::string* error = nullptr,
            int expected_end = 1) {
    // Each input has to be accepted (result 1) before the output is named. The error text is read
    // before the context is ended. The end result is checked against expected_end, which is 0 only
    // in the damaged-input test.
    Context ctx;
    for (const std::string& input : inputs) EXPECT_EQ(ctx.input(input), 1) << input;
    ctx.output(output);
    const int result = dsp_sc_do_combine(ctx.handle());
    if (error != nullptr) *error = ctx.error();
    EXPECT_EQ(ctx.end(), expected_end);
    return result;
}

// Gives each frame of each input its own value in the upper 16 bits of a 32-bit sample, so 16-bit
// and 24-bit encodings keep it exactly. The +1 keeps frame 0 from being 0, which would look like
// padding silence. Example: frame 5 of input 1 gives (5 + 1 + 1000) << 16 = 1006 << 16. With input
// at most 2, as in these tests, the tag is at most 32000, so the shift stays inside a signed int.
int tagged(long frame, int input) { return (static_cast<int>(frame % 30000) + 1 + input * 1000) << 16; }

// Frame counts of the left and right mono inputs, either of which may be 0.
struct LengthCase {
    long left;
    long right;
};

class CombineLengths : public ::testing::TestWithParam<LengthCase> {};

// The left input must land in channel 0 and the right in channel 1. The output keeps the inputs'
// 24-bit encoding and is as long as the longer input. The shorter input's channel reads 0.0 past
// its end.
TEST_P(CombineLengths, InterleavesLeftFirstAndPadsTheShorterWithSilence) {
    const LengthCase lengths = GetParam();
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav"), out = dir.file("lr.wav");
    write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, lengths.left,
                   [](long f, int) { return tagged(f, 0); });
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, lengths.right,
                   [](long f, int) { return tagged(f, 1); });
    std::string error;
    ASSERT_EQ(combine({left, right}, out, &error), 1) << error;

    const Sound lr = read_sound(out);
    const Sound l = read_sound(left), r = read_sound(right);
    ASSERT_TRUE(lr.opened);
    EXPECT_EQ(lr.info.channels, 2);
    EXPECT_EQ(lr.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
    // Example: {48000, 57600} gives 57600 frames, and channel 0 is 0.0 for frames 48000 through
    // 57599.
    ASSERT_EQ(lr.frames(), std::max(lengths.left, lengths.right));
    for (long f = 0; f < lr.frames(); ++f) {
        ASSERT_EQ(lr.at(f, 0), f < lengths.left ? l.at(f, 0) : 0.0) << f;
        ASSERT_EQ(lr.at(f, 1), f < lengths.right ? r.at(f, 0) : 0.0) << f;
    }
}

// Covers equal lengths, either side longer, lengths on and past kBlock, one or both inputs empty,
// and 131072 against twice that plus one.
INSTANTIATE_TEST_SUITE_P(Lengths, CombineLengths,
                         ::testing::Values(LengthCase{48000, 48000}, LengthCase{48000, 57600}, LengthCase{57600, 48000},
                                           LengthCase{kBlock, kBlock}, LengthCase{2 * kBlock, kBlock + 1},
                                           LengthCase{0, 0}, LengthCase{0, 100}, LengthCase{1, 0},
                                           LengthCase{131072, 131072}, LengthCase{131072, 2 * 131072 + 1}),
                         [](const ::testing::TestParamInfo<LengthCase>& param_info) {
                             // Names each case by its two lengths, such as "48000_57600". Every
                             // pair differs, so the names stay unique.
                             return std::to_string(param_info.param.left) + "_" +
                                    std::to_string(param_info.param.right);
                         });

// The reference output comes from the sox command in -M (merge) mode, so this test needs sox on
// the path. Equal-length inputs are used, and the samples must match exactly.
TEST(Combine, MatchesSoxMerge) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav");
    write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 48000, [](long f, int) { return noise(f, 0); });
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 48000, [](long f, int) { return noise(f, 1); });
    ASSERT_EQ(combine({left, right}, dir.file("ours.wav")), 1);
    ASSERT_EQ(run("sox -M " + quoted(left) + " " + quoted(right) + " " + quoted(dir.file("sox.wav"))), 0);
    const Sound ours = read_sound(dir.file("ours.wav")), by_sox = read_sound(dir.file("sox.wav"));
    ASSERT_EQ(ours.frames(), 48000);
    EXPECT_EQ(ours.samples, by_sox.samples);
}

TEST(Combine, MonoAndStereoGiveThreeChannelsInInputOrder) {
    // Repeated for 16-bit, 24-bit and float. For each, the output must keep the inputs' encoding,
    // not change it.
    for (int encoding : {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_FLOAT}) {
        fixture::TempDir dir;
        const std::string mono = dir.file("m.wav"), stereo = dir.file("s.wav"), out = dir.file("out.wav");
        write_int_file(mono, SF_FORMAT_WAV | encoding, 44100, 1, 500, [](long f, int) { return tagged(f, 0); });
        // The stereo channels are tagged as inputs 1 and 2, so all three output channels carry
        // different tags and a swap would show.
        write_int_file(stereo, SF_FORMAT_WAV | encoding, 44100, 2, 700, [](long f, int c) { return tagged(f, 1 + c); });
        ASSERT_EQ(combine({mono, stereo}, out), 1);
        const Sound m = read_sound(mono), s = read_sound(stereo), o = read_sound(out);
        ASSERT_EQ(o.info.channels, 3);
        ASSERT_EQ(o.info.format & SF_FORMAT_SUBMASK, encoding);
        ASSERT_EQ(o.frames(), 700);
        for (long f = 0; f < 700; ++f) {
            // The mono input has 500 frames, so channel 0 reads 0.0 for frames 500 through 699.
            // The stereo channels run the whole 700 frames.
            ASSERT_EQ(o.at(f, 0), f < 500 ? m.at(f, 0) : 0.0) << encoding;
            ASSERT_EQ(o.at(f, 1), s.at(f, 0)) << encoding;
            ASSERT_EQ(o.at(f, 2), s.at(f, 1)) << encoding;
        }
    }
}

// Inputs of different depths travel in a form that holds both, so neither loses a sample.
TEST(Combine, SixteenAndTwentyFourBitInputsKeepEverySample) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav"), out = dir.file("lr.wav");
    write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 5000, [](long f, int) { return noise(f, 0); });
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 5000, [](long f, int) { return noise(f, 1); });
    ASSERT_EQ(combine({left, right}, out), 1);
    const Sound l = read_sound(left), r = read_sound(right), o = read_sound(out);
    // The output must be 24-bit: the wider of the two inputs' encodings.
    ASSERT_EQ(o.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
    ASSERT_EQ(o.frames(), 5000);
    for (long f = 0; f < 5000; ++f) {
        ASSERT_EQ(o.at(f, 0), l.at(f, 0)) << f;
        ASSERT_EQ(o.at(f, 1), r.at(f, 0)) << f;
    }
}

// Stereo 16-bit ALAC packets can reach three bytes in libsndfile's packet table, which overflows
// its buffer past 76 packets: a longer file goes on to the next encoding of the list (16-bit PCM in
// the same container), a shorter one stays ALAC. Both keep every sample.
TEST(Combine, CafPastSeventySixAlacPacketsIsWrittenWithTheNextEncoding) {
    fixture::TempDir dir;
    // The two lengths straddle 76 packets of 4096 frames: exactly 76 packets, then one frame more.
    for (const long frames : {76L * 4096, 76L * 4096 + 1}) {
        // The same folder serves both lengths. The inputs are rewritten at the same paths on each
        // pass.
        const std::string left = dir.file("l.wav"), right = dir.file("r.wav"), out = dir.file("lr.caf");
        write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, frames,
                       [](long f, int) { return noise(f, 0); });
        write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, frames,
                       [](long f, int) { return noise(f, 1); });
        // Removes the first pass's output, so each pass starts with no file at the target.
        fs::remove(out);
        ASSERT_EQ(combine({left, right}, out), 1) << frames;
        const Sound l = read_sound(left), r = read_sound(right), o = read_sound(out);
        // The whole format is compared, container included. Example: 76 × 4096 + 1 frames must
        // give CAF with 16-bit PCM, and 76 × 4096 frames must give CAF with 16-bit ALAC.
        EXPECT_EQ(o.info.format, SF_FORMAT_CAF | (frames > 76L * 4096 ? SF_FORMAT_PCM_16 : SF_FORMAT_ALAC_16))
            << frames;
        ASSERT_EQ(o.frames(), frames);
        for (long f = 0; f < frames; ++f) {
            ASSERT_EQ(o.at(f, 0), l.at(f, 0)) << f;
            ASSERT_EQ(o.at(f, 1), r.at(f, 0)) << f;
        }
    }
}

// Unsigned 8-bit silence is the byte 0x80, whether the right input is converted (a signed 8-bit
// AIFF) or copied as raw bytes (another unsigned 8-bit WAV).
TEST(Combine, EightBitPaddingIsSilenceOnTheConversionAndTheRawPath) {
    struct PathCase {
        const char* right;
        int format;
    };
    // The first case's right input is signed 8-bit in AIFF. The second's is unsigned 8-bit in WAV,
    // the same encoding as the left input.
    for (const PathCase c :
         {PathCase{"r.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8}, PathCase{"r.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8}}) {
        SCOPED_TRACE(c.right);
        fixture::TempDir dir;
        const std::string left = dir.file("l.wav"), right = dir.file(c.right), out = dir.file("out.wav");
        write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 300,
                       [](long f, int) { return tagged(f, 0) << 8; });
        // Puts a value from -128 to 127 in the top byte, so any 8-bit encoding holds it exactly.
        // Example: frame 20 gives 140 % 256 - 128 = 12, so 12 << 24.
        write_int_file(right, c.format, 8000, 1, 200,
                       [](long f, int) { return static_cast<int>((f * 7) % 256 - 128) << 24; });
        ASSERT_EQ(combine({left, right}, out), 1);
        const Sound l = read_sound(left), r = read_sound(right), o = read_sound(out);
        // The output takes the unsigned 8-bit encoding of the left input.
        ASSERT_EQ(o.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_U8);
        ASSERT_EQ(o.frames(), 300);
        for (long f = 0; f < 300; ++f) {
            ASSERT_EQ(o.at(f, 0), l.at(f, 0)) << f;
            ASSERT_EQ(o.at(f, 1), f < 200 ? r.at(f, 0) : 0.0) << f;
        }
        // The padded bytes on disk are 0x80, the encoding's silence.
        SF_INFO info{};
        SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        // 600 bytes is 300 frames × 2 channels × 1 byte each, read raw so the stored bytes are
        // seen without conversion.
        std::vector<unsigned char> bytes(600);
        ASSERT_EQ(sf_read_raw(file, bytes.data(), 600), 600);
        sf_close(file);
        // Byte f × 2 + 1 is the right channel of frame f. Frames 200 through 299 are past the
        // right input's end. Example: frame 250 is byte 501.
        for (long f = 200; f < 300; ++f) ASSERT_EQ(bytes[static_cast<size_t>(f * 2 + 1)], 0x80) << f;
    }
}

// A 32-bit int channel beside a float one: every low bit of the int samples survives.
TEST(Combine, FloatBesideThirtyTwoBitIntKeepsEveryIntBit) {
    fixture::TempDir dir;
    const std::string left = dir.file("f.wav"), right = dir.file("i.wav"), out = dir.file("out.wav");
    write_double_file(left, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 3000,
                      [](long f, int) { return static_cast<double>(f % 200 - 100) / 256.0; });
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_32, 48000, 1, 3000,
                   [](long f, int) { return static_cast<int>(0x12345679u + static_cast<unsigned>(f) * 0x01010101u); });
    ASSERT_EQ(combine({left, right}, out), 1);
    const Sound l = read_sound(left), r = read_sound(right), o = read_sound(out);
    ASSERT_EQ(o.frames(), 3000);
    ASSERT_EQ(o.info.channels, 2);
    // The output must be 32-bit int, not float. A float sample keeps only 24 bits of mantissa, so
    // it could not hold every bit of the int channel.
    ASSERT_EQ(o.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_32);
    for (long f = 0; f < 3000; ++f) {
        ASSERT_EQ(o.at(f, 0), l.at(f, 0)) << f;
        ASSERT_EQ(o.at(f, 1), r.at(f, 0)) << f;
    }
}

TEST(Combine, MonoChannelMapsBecomeTheOutputsMap) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav"), out = dir.file("out.wav");
    // Writes two mono WAVEX files, one mapped to the left position and one to the right.
    for (const auto& [path, position] :
         {std::pair{left, SF_CHANNEL_MAP_LEFT}, std::pair{right, SF_CHANNEL_MAP_RIGHT}}) {
        fixture::SoundWriter file(path, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 1);
        int map[1] = {position};
        // sf_command returns SF_TRUE when libsndfile accepts the map for this file.
        ASSERT_EQ(sf_command(file, SFC_SET_CHANNEL_MAP_INFO, map, sizeof map), SF_TRUE);
        short samples[10] = {};
        // Ten silent frames are written; only the channel map matters here.
        sf_writef_short(file, samples, 10);
        file.close();
    }
    ASSERT_EQ(combine({left, right}, out), 1);
    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    // Two slots, one per output channel. The output map must list the inputs' positions in input
    // order.
    int map[2] = {};
    ASSERT_EQ(sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map, sizeof map), SF_TRUE);
    sf_close(file);
    EXPECT_EQ(map[0], SF_CHANNEL_MAP_LEFT);
    EXPECT_EQ(map[1], SF_CHANNEL_MAP_RIGHT);
}

// Reads the whole file as bytes, so a refused combine can be shown to leave an existing file
// exactly as it was.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct RateCase {
    const char* name;
    // Each rate makes one mono input, and inputs are numbered in the error text from 1.
    std::vector<int> rates;  // one mono input each
    std::string error;       // empty when the inputs combine
    // Lets gtest print a case by its name rather than its bytes.
    friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }
};

class CombineRates : public ::testing::TestWithParam<RateCase> {};

// Combine does not resample: inputs at different rates are refused before any output is made, and
// a file already at the output path keeps its bytes.
TEST_P(CombineRates, RefusesInputsWhoseRatesDiffer) {
    const RateCase& c = GetParam();
    fixture::TempDir dir;
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < c.rates.size(); ++i) {
        inputs.push_back(dir.file("in" + std::to_string(i) + ".wav"));
        const int input = static_cast<int>(i);
        // The lambda captures the index, so each input gets its own tag and its own output
        // channel.
        write_int_file(inputs.back(), SF_FORMAT_WAV | SF_FORMAT_PCM_24, c.rates[i], 1, 3000,
                       [input](long f, int) { return tagged(f, input); });
    }
    const std::string out = dir.file("out.wav");
    // A file already at the output path: stereo, 16-bit, 8000 Hz, 100 frames. A refusal must leave
    // it byte for byte.
    write_int_file(out, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, 100, noise);
    const std::string before = file_bytes(out);
    // The folder's listing before the call. Any file left behind after the call, temporary or not,
    // would change it.
    const std::vector<std::string> entries = dir.entries();

    std::string error;
    const int result = combine(inputs, out, &error);
    if (!c.error.empty()) {
        EXPECT_EQ(result, 0);
        // The text names file 1 and the first file whose rate differs from it. Example: {96000,
        // 96000, 88200} names file 3.
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(file_bytes(out), before);
        EXPECT_EQ(dir.entries(), entries);
        return;
    }
    ASSERT_EQ(result, 1) << error;
    const Sound o = read_sound(out);
    // On success, the output takes the first input's rate and has one channel per mono input.
    ASSERT_EQ(o.info.samplerate, c.rates.front());
    ASSERT_EQ(o.info.channels, static_cast<int>(inputs.size()));
    ASSERT_EQ(o.frames(), 3000);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Sound in = read_sound(inputs[i]);
        for (long f = 0; f < 3000; ++f) ASSERT_EQ(o.at(f, static_cast<int>(i)), in.at(f, 0)) << i << " " << f;
    }
    // The output replaced the earlier file at its own path, so the listing is unchanged.
    EXPECT_EQ(dir.entries(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, CombineRates,
    ::testing::Values(
        RateCase{"higher_first",
                 {48000, 44100},
                 "Error in do_combine(): All input files need to have the same sample rate: file 1 is 48000 Hz, file 2 "
                 "is 44100 Hz.\n"},
        RateCase{"lower_first",
                 {44100, 48000},
                 "Error in do_combine(): All input files need to have the same sample rate: file 1 is 44100 Hz, file 2 "
                 "is 48000 Hz.\n"},
        RateCase{"third_differs",
                 {96000, 96000, 88200},
                 "Error in do_combine(): All input files need to have the same sample rate: file 1 is 96000 Hz, file 3 "
                 "is 88200 Hz.\n"},
        RateCase{"equal", {44100, 44100}, ""}, RateCase{"three_equal", {96000, 96000, 96000}, ""}),
    [](const ::testing::TestParamInfo<RateCase>& param_info) { return std::string(param_info.param.name); });

// Combine writes a single output. Two outputs are refused with result 0 and the text checked
// below.
TEST(Combine, NeedsExactlyOneOutput) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav");
    write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 10, noise);
    Context ctx;
    ASSERT_EQ(ctx.input(left), 1);
    ctx.output(dir.file("a.wav"));
    ctx.output(dir.file("b.wav"));
    EXPECT_EQ(dsp_sc_do_combine(ctx.handle()), 0);
    EXPECT_EQ(ctx.error(), "Error in do_combine(): Output file list is empty.\n");
}

// The output path is the right input's path. The refusal must leave that input's size and single
// channel as they were.
TEST(Combine, RefusesAnOutputThatIsAnInput) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav");
    write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 4800, noise);
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 4800, noise);
    const auto size_before = fs::file_size(right);
    std::string error;
    EXPECT_EQ(combine({left, right}, right, &error), 0);
    EXPECT_NE(error.find("same file as input file"), std::string::npos) << error;
    EXPECT_EQ(fs::file_size(right), size_before);
    EXPECT_EQ(read_sound(right).info.channels, 1);
}

TEST(Combine, DamagedInputIsAFailure) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.flac"), right = dir.file("r.wav"), out = dir.file("lr.wav");
    // write_damaged_flac must stop writing before 96000 frames, so the read fails partway through.
    ASSERT_LT(write_damaged_flac(left, 48000, 1, 96000), 96000) << "the fixture must stop early";
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 96000, noise);
    std::string error;
    // expected_end is 0: ending this context also reports a failure after the failed read.
    EXPECT_EQ(combine({left, right}, out, &error, 0), 0);
    EXPECT_NE(error.find("do_combine(): Could not read input file \"" + left + "\".\n[libsndfile]:"), std::string::npos)
        << error;
    // Nothing is left at the output path after the failure.
    EXPECT_FALSE(fs::exists(out));
}

TEST(Combine, FullDiskIsAFailureWithTheLibrarysText) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav"), out = dir.file("lr.wav");
    write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 48000, noise);
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 48000, noise);
    // 2 channels × 3 bytes × 48000 frames is 288000 bytes, far above the 64 KiB file size limit,
    // so the write fails partway.
    const std::string report = in_child_with_file_limit(rlim_t{64} * 1024, [&] {
        Context ctx;
        ctx.input(left);
        ctx.input(right);
        ctx.output(out);
        const int combined = dsp_sc_do_combine(ctx.handle());
        const std::string error = ctx.error();
        // The report starts with the operation's result and then the end's result, so "00" means
        // both failed.
        return std::to_string(combined) + std::to_string(ctx.end()) + error;
    });
    EXPECT_EQ(report.substr(0, 2), "00") << report;
    EXPECT_NE(report.find("do_combine(): Could not write to output file \"" + out + "\".\n[libsndfile]:"),
              std::string::npos)
        << report;
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
