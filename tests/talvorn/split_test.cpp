// Split: bit-exact channels at the input's rate, resampling with a complete tail, clipping,
// generated names, refusal of an output that is an input, and a full disk.
#include <gtest/gtest.h>

#include <cmath>

#include "chunk_builder.h"
#include "operation_support.h"
#include "split_output_name.h"

using namespace ops_test;

namespace {

// One exact-copy case: a readable test name, the file extension that selects the container, the
// libsndfile format word, and whether samples are written as doubles.
struct ExactCase {
    const char* name;
    const char* extension;
    int format;
    bool is_float;
};

class SplitExact : public ::testing::TestWithParam<ExactCase> {};

// Every mono output must equal its source channel sample for sample, and also equal what sox
// produces with remix for that channel.
TEST_P(SplitExact, ChannelsAreIdenticalToTheSourceAndToSox) {
    const ExactCase& param = GetParam();
    fixture::TempDir dir;
    const std::string source = dir.file(std::string("source") + param.extension);
    const long frames = 131072 + 4801;  // past the first block of the unchanged move
    if (param.is_float)
        write_double_file(source, param.format, 48000, 2, frames,
                          [](long f, int c) { return std::ldexp(static_cast<double>(noise(f, c) >> 8), -23); });
    else
        write_int_file(source, param.format, 48000, 2, frames, noise);

    const std::string left = dir.file(std::string("left") + param.extension);
    const std::string right = dir.file(std::string("right") + param.extension);
    {
        Context ctx;
        ASSERT_EQ(ctx.input(source), 1);
        ctx.output(left);
        ctx.output(right);
        // The context lives in its own block, so it is ended and gone before any output is read
        // back.
        ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
        ASSERT_EQ(ctx.end(), 1);
    }

    const Sound in = read_sound(source);
    const std::string outputs[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        const Sound out = read_sound(outputs[c]);
        ASSERT_TRUE(out.opened);
        EXPECT_EQ(out.info.channels, 1);
        EXPECT_EQ(out.info.samplerate, 48000);
        // Only the encoding bits are compared, so each output keeps the input's sample format even
        // where its container differs.
        EXPECT_EQ(out.info.format & SF_FORMAT_SUBMASK, in.info.format & SF_FORMAT_SUBMASK);
        ASSERT_EQ(out.frames(), frames);
        long differing = 0;
        // Mismatches are counted rather than asserted per frame, so a failing channel reports one
        // total instead of thousands of lines.
        for (long f = 0; f < frames; ++f) differing += out.at(f, 0) != in.at(f, c);
        EXPECT_EQ(differing, 0) << "channel " << c;

        const std::string reference = dir.file("sox" + std::to_string(c) + param.extension);
        // sox numbers channels from 1, so remix c + 1 selects the same channel as output c.
        ASSERT_EQ(run("sox " + quoted(source) + " " + quoted(reference) + " remix " + std::to_string(c + 1)), 0);
        const Sound by_sox = read_sound(reference);
        ASSERT_EQ(by_sox.frames(), frames);
        EXPECT_EQ(by_sox.samples, out.samples) << "channel " << c << " differs from sox";
    }
}

// The name lambda makes each instance's suffix the case's name, for example
// Formats/SplitExact.Pcm24. AifcSowt16 stores little-endian samples in an AIFF container.
INSTANTIATE_TEST_SUITE_P(
    Formats, SplitExact,
    ::testing::Values(ExactCase{"Pcm16", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
                      ExactCase{"Pcm24", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, false},
                      ExactCase{"Pcm32", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, false},
                      ExactCase{"Float", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true},
                      ExactCase{"Double", ".wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, true},
                      ExactCase{"AiffBigEndian24", ".aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, false},
                      ExactCase{"AifcSowt16", ".aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, false}),
    [](const ::testing::TestParamInfo<ExactCase>& param_info) { return std::string(param_info.param.name); });

TEST(Split, EightBitChannelsStayIdentical) {
    fixture::TempDir dir;
    const std::string source = dir.file("source.wav");
    // Unsigned 8-bit samples and an odd frame count, 1001, check that the one-byte encoding and a
    // last single frame copy exactly.
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 2, 1001, noise);
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    ctx.output(dir.file("l.wav"));
    ctx.output(dir.file("r.wav"));
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const Sound in = read_sound(source);
    const Sound left = read_sound(dir.file("l.wav"));
    const Sound right = read_sound(dir.file("r.wav"));
    ASSERT_EQ(left.frames(), 1001);
    ASSERT_EQ(right.frames(), 1001);
    for (long f = 0; f < 1001; ++f) {
        ASSERT_EQ(left.at(f, 0), in.at(f, 0));
        ASSERT_EQ(right.at(f, 0), in.at(f, 1));
    }
}

// Outputs of different containers: the first stores samples as the input does, the second in the
// other byte order. Each must still receive its own channel's samples, not the input's raw bytes.
TEST(Split, OutputsOfDifferentByteOrdersEachGetTheirSamples) {
    fixture::TempDir dir;
    const std::string source = dir.file("source.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4801, noise);
    const std::string left = dir.file("left.wav"), right = dir.file("right.aif");
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    ctx.output(left);
    ctx.output(right);
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const Sound in = read_sound(source), l = read_sound(left), r = read_sound(right);
    ASSERT_EQ(l.frames(), 4801);
    ASSERT_EQ(r.frames(), 4801);
    // The second output really is AIFF, so its samples are stored in the other byte order from the
    // WAV input.
    EXPECT_EQ(r.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF);
    for (long f = 0; f < 4801; ++f) {
        ASSERT_EQ(l.at(f, 0), in.at(f, 0)) << f;
        ASSERT_EQ(r.at(f, 0), in.at(f, 1)) << f;
    }
}

// Chunks after the sample data ("umid", a list) are read by the probe; the split still starts at
// the first sample.
TEST(Split, ChunksAfterTheDataDoNotMoveTheStart) {
    fixture::TempDir dir;
    const std::string source = dir.file("tail.wav");
    fixture::Bytes data;
    // 2 channels × 2 bytes × 1000 frames of data follow a fixed pattern, so a start misplaced by
    // any byte would change the samples read.
    for (int k = 0; k < 2 * 2 * 1000; ++k) data.push_back(static_cast<uint8_t>((k * 37 + 11) & 0xFF));
    fixture::write_file(source, fixture::wav(2, 48000, 16, data, {},
                                             {fixture::chunk("umid", fixture::Bytes(24, 0x5A)),
                                              fixture::chunk("LIST", fixture::text("INFOjunk"))}));
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    ctx.output(dir.file("l.wav"));
    ctx.output(dir.file("r.wav"));
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const Sound in = read_sound(source), l = read_sound(dir.file("l.wav")), r = read_sound(dir.file("r.wav"));
    ASSERT_EQ(in.frames(), 1000);
    ASSERT_EQ(l.frames(), 1000);
    ASSERT_EQ(r.frames(), 1000);
    for (long f = 0; f < 1000; ++f) {
        ASSERT_EQ(l.at(f, 0), in.at(f, 0)) << f;
        ASSERT_EQ(r.at(f, 0), in.at(f, 1)) << f;
    }
}

// A WAVEX input with six 24-bit channels and 48001 frames must give one file per channel, with
// file c holding channel c.
TEST(Split, SixChannelsGoToSixFilesInChannelOrder) {
    fixture::TempDir dir;
    const std::string source = dir.file("surround.wav");
    write_int_file(source, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 48000, 6, 48001, noise);
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    for (int c = 0; c < 6; ++c) ctx.output(dir.file("c" + std::to_string(c) + ".wav"));
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const Sound in = read_sound(source);
    for (int c = 0; c < 6; ++c) {
        const Sound out = read_sound(dir.file("c" + std::to_string(c) + ".wav"));
        ASSERT_EQ(out.frames(), 48001);
        for (long f = 0; f < 48001; ++f) ASSERT_EQ(out.at(f, 0), in.at(f, c)) << c << " " << f;
    }
}

TEST(Split, WithoutMatchingOutputsWritesGeneratedNamesBesideTheInput) {
    fixture::TempDir dir;
    const std::string source = dir.file("song.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 100, noise);
    // With 0, 1 or 3 outputs for a 2-channel input the count never matches, so the given names are
    // ignored and generated ones are written.
    for (int given : {0, 1, 3}) {
        Context ctx;
        ASSERT_EQ(ctx.input(source), 1);
        for (int k = 0; k < given; ++k) ctx.output(dir.file("given" + std::to_string(k) + ".wav"));
        ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
        ASSERT_EQ(ctx.end(), 1);
        EXPECT_EQ(read_sound(dir.file("song (ch1).wav")).frames(), 100) << given;
        EXPECT_EQ(read_sound(dir.file("song (ch2).wav")).frames(), 100) << given;
        // None of the given outputs may be created when the generated names are used instead.
        for (int k = 0; k < given; ++k) EXPECT_FALSE(fs::exists(dir.file("given" + std::to_string(k) + ".wav")));
        fs::remove(dir.file("song (ch1).wav"));
        fs::remove(dir.file("song (ch2).wav"));
    }
}

// The name keeps the input's folder and extension and inserts " (chN)" before the extension. A
// doubled slash is reduced to one, only the last dot starts the extension, and N is printed as
// given, even when negative.
TEST(SplitOutputName, FollowsTheInputsFolderStemAndExtension) {
    EXPECT_EQ(talvorn::make_split_output_name("/mix/song.wav", 2), "/mix/song (ch2).wav");
    EXPECT_EQ(talvorn::make_split_output_name("/song.wav", 1), "/song (ch1).wav");
    EXPECT_EQ(talvorn::make_split_output_name("/mix//song.aif", 1), "/mix/song (ch1).aif");
    EXPECT_EQ(talvorn::make_split_output_name("/mix/song", 1), "/mix/song (ch1)");
    EXPECT_EQ(talvorn::make_split_output_name("/mix/a.b.wav", -3), "/mix/a.b (ch-3).wav");
    EXPECT_EQ(talvorn::make_split_output_name("song.wav", 1), "song (ch1).wav");
}

struct RateCase {
    int in_rate;
    int out_rate;
};

class SplitResampled : public ::testing::TestWithParam<RateCase> {};

// Every length keeps round(len × out / in) frames, within one, so nothing of the tail is lost.
TEST_P(SplitResampled, LengthFollowsTheRateRatio) {
    const RateCase rates = GetParam();
    fixture::TempDir dir;
    for (long frames : {0L, 1L, 4800L, static_cast<long>(rates.in_rate), static_cast<long>(rates.in_rate) + 1}) {
        const std::string source = dir.file("source.wav");
        write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_24, rates.in_rate, 2, frames, [](long f, int c) {
            return static_cast<int>(1e9 * std::sin(0.01 * static_cast<double>(f) + c));
        });
        Context ctx;
        ASSERT_EQ(ctx.input(source), 1);
        const int first = ctx.output(dir.file("a.wav"));
        ctx.output(dir.file("b.wav"));
        // Only the first output is given the new rate, yet both are checked against it below.
        dsp_sc_adj_output_format(ctx.handle(), first, 1, 24, rates.out_rate, 0);
        ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
        ASSERT_EQ(ctx.end(), 1);
        // For example, 44101 frames from 44100 Hz to 48000 Hz give 44101 × 48000 / 44100 ≈
        // 48001.09, expected as 48001 with a tolerance of one frame.
        const double expected = std::round(static_cast<double>(frames) * rates.out_rate / rates.in_rate);
        for (const char* name : {"a.wav", "b.wav"}) {
            const Sound out = read_sound(dir.file(name));
            ASSERT_TRUE(out.opened);
            EXPECT_EQ(out.info.samplerate, rates.out_rate) << name;
            EXPECT_NEAR(static_cast<double>(out.frames()), expected, 1.0)
                << name << " from " << frames << " frames at " << rates.in_rate << " Hz";
        }
    }
}

// Instance names read as input rate, "to", output rate, such as 44100to48000.
INSTANTIATE_TEST_SUITE_P(Rates, SplitResampled,
                         ::testing::Values(RateCase{44100, 48000}, RateCase{48000, 44100}, RateCase{96000, 48000},
                                           RateCase{88200, 44100}),
                         [](const ::testing::TestParamInfo<RateCase>& param_info) {
                             return std::to_string(param_info.param.in_rate) + "to" +
                                    std::to_string(param_info.param.out_rate);
                         });

// A full-scale square wave rings above full scale when resampled; the output clips instead of
// wrapping to the opposite sign.
TEST(Split, ResampledFullScaleClipsInsteadOfWrapping) {
    fixture::TempDir dir;
    const std::string source = dir.file("square.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100,
                   [](long f, int) { return (f / 500) % 2 == 0 ? 0x7FFF0000 : static_cast<int>(0x80010000u); });
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    const int first = ctx.output(dir.file("a.wav"));
    ctx.output(dir.file("b.wav"));
    dsp_sc_adj_output_format(ctx.handle(), first, 1, 16, 48000, 0);
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const Sound out = read_sound(dir.file("a.wav"));
    ASSERT_GT(out.frames(), 2);
    int wrapped = 0;
    // A wrapped sample shows as one value jumping more than 1.2 from both neighbours. A square
    // wave's real edge jumps on one side only.
    for (long f = 1; f + 1 < out.frames(); ++f) {
        const double before = out.at(f - 1, 0), here = out.at(f, 0), after = out.at(f + 1, 0);
        wrapped += std::fabs(here - before) > 1.2 && std::fabs(after - here) > 1.2;
    }
    EXPECT_EQ(wrapped, 0);
}

// Outputs other than the first are opened at output 0's rate, so every header matches its audio.
TEST(Split, EveryOutputCarriesOutputZerosRate) {
    // The second output asks for 96000 Hz, but both must be written at the first output's 44100
    // Hz. 4800 frames at 48000 Hz become about 4410.
    fixture::TempDir dir;
    const std::string source = dir.file("source.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4800, noise);
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    const int first = ctx.output(dir.file("a.wav"));
    const int second = ctx.output(dir.file("b.wav"));
    dsp_sc_adj_output_format(ctx.handle(), first, 1, 16, 44100, 0);
    dsp_sc_adj_output_format(ctx.handle(), second, 1, 16, 96000, 0);
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    for (const char* name : {"a.wav", "b.wav"}) {
        const Sound out = read_sound(dir.file(name));
        EXPECT_EQ(out.info.samplerate, 44100) << name;
        EXPECT_NEAR(static_cast<double>(out.frames()), 4410.0, 1.0) << name;
    }
}

TEST(Split, RefusesAnOutputThatIsTheInputBeforeOpeningAnything) {
    fixture::TempDir dir;
    const std::string source = dir.file("source.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4800, noise);
    const std::string link = dir.file("link.wav");
    // The hard link has a different name but is the same file, so the refusal must compare file
    // identity, not path text.
    fs::create_hard_link(source, link);
    const auto size_before = fs::file_size(source);
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    ctx.output(dir.file("other.wav"));
    ctx.output(link);
    EXPECT_EQ(dsp_sc_do_split(ctx.handle()), 0);
    EXPECT_NE(ctx.error().find("same file as input file"), std::string::npos) << ctx.error();
    EXPECT_EQ(ctx.end(), 1);
    // The other output is never created, which shows the check runs before any output is opened.
    // The source keeps its size and all 4800 frames.
    EXPECT_FALSE(fs::exists(dir.file("other.wav")));
    EXPECT_EQ(fs::file_size(source), size_before);
    EXPECT_EQ(read_sound(source).frames(), 4800);
}

// Runs a split where files may not grow past `limit` bytes, then ends (or clears) the context;
// returns "<split result><end or clear result><error text>".
std::string split_with_file_size_limit(const std::string& source, const std::string& folder, rlim_t limit,
                                       bool resample, bool clear) {
    return in_child_with_file_limit(limit, [&] {
        Context ctx;
        ctx.input(source);
        const int first = ctx.output(folder + "/a.wav");
        ctx.output(folder + "/b.wav");
        if (resample) dsp_sc_adj_output_format(ctx.handle(), first, 1, 24, 44100, 0);
        const int split = dsp_sc_do_split(ctx.handle());
        const std::string error = ctx.error();
        int handle = ctx.handle();
        // The clear variant copies the handle first and passes it to dsp_sc_clear in place of
        // ending the context.
        const int ended = clear ? dsp_sc_clear(handle) : ctx.end();
        return std::to_string(split) + std::to_string(ended) + error;
    });
}

TEST(Split, FullDiskIsAFailureWithTheLibrarysText) {
    fixture::TempDir dir;
    const std::string source = dir.file("source.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 48000, noise);
    // One run copies at the input's rate and ends the context. The other resamples to 44100 Hz and
    // clears it.
    for (const auto& [resample, clear] : {std::pair{false, false}, std::pair{true, true}}) {
        const std::string report =
            split_with_file_size_limit(source, dir.path().string(), rlim_t{64} * 1024, resample, clear);
        ASSERT_GE(report.size(), 2u) << report;
        // "00" means both the split and the end or clear returned 0.
        EXPECT_EQ(report.substr(0, 2), "00") << report;
        EXPECT_NE(report.find("Could not write to output file"), std::string::npos) << report;
        EXPECT_NE(report.find("[libsndfile]:"), std::string::npos) << report;
        EXPECT_FALSE(fs::exists(dir.file("a.wav"))) << "a failed output must not stand under its name";
        const auto entries = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
        std::string names;
        for (const auto& entry : fs::directory_iterator(dir.path())) names += entry.path().filename().string() + " ";
        // Only the source may remain, with neither output nor any temporary file left behind.
        EXPECT_EQ(entries, 1) << "only the source is left: " << names;
    }
}

// An input that libsndfile stops reading with an error is not split "successfully" into files
// short of its audio, at the input's rate or resampled.
TEST(Split, DamagedInputIsAFailure) {
    fixture::TempDir dir;
    const std::string source = dir.file("damaged.flac");
    const long frames = 96000;
    // The fixture returns how many frames can be read before libsndfile stops with an error, and
    // that must be fewer than the 96000 written.
    ASSERT_LT(write_damaged_flac(source, 48000, 2, frames), frames) << "the fixture must stop early";
    for (const bool resample : {false, true}) {
        Context ctx;
        ASSERT_EQ(ctx.input(source), 1);
        const int first = ctx.output(dir.file("a.wav"));
        ctx.output(dir.file("b.wav"));
        if (resample) dsp_sc_adj_output_format(ctx.handle(), first, 1, 16, 44100, 0);
        EXPECT_EQ(dsp_sc_do_split(ctx.handle()), 0) << resample;
        EXPECT_NE(ctx.error().find("do_split(): Could not read input file \"" + source + "\".\n[libsndfile]:"),
                  std::string::npos)
            << ctx.error();
        // Ending reports failure because the outputs hold less audio than the input declared, and
        // neither output is put in place.
        EXPECT_EQ(ctx.end(), 0) << "the short outputs are not completed";
        EXPECT_FALSE(fs::exists(dir.file("a.wav"))) << resample;
        EXPECT_FALSE(fs::exists(dir.file("b.wav"))) << resample;
    }
}

// The probe leaves libsndfile's "broadcast info too large" error on the file; the split's reads
// start afresh and do not take it for a damaged input.
TEST(Split, ATruncatedBroadcastRecordDoesNotFailTheSplit) {
    fixture::TempDir dir;
    const std::string source = dir.file("long-history.wav");
    // The first 602 bytes are the record's fixed part, and the 300 'h' bytes form the coding
    // history, which libsndfile reports as truncated.
    fixture::Bytes bext(602, 0);
    fixture::append(bext, fixture::text(std::string(300, 'h')));
    fixture::Bytes data;
    // 2 channels × 2 bytes × 500 frames of data give each output 500 frames.
    for (int k = 0; k < 2 * 2 * 500; ++k) data.push_back(static_cast<uint8_t>(k * 13));
    fixture::write_file(source, fixture::wav(2, 48000, 16, data, {fixture::chunk("bext", bext)}));
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    // Opening the input succeeds even though its error text already holds the truncation warning.
    ASSERT_NE(ctx.error().find("Coding history has been truncated"), std::string::npos);
    ctx.output(dir.file("a.wav"));
    ctx.output(dir.file("b.wav"));
    EXPECT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    EXPECT_EQ(read_sound(dir.file("a.wav")).frames(), 500);
    EXPECT_EQ(read_sound(dir.file("b.wav")).frames(), 500);
}

TEST(Split, DeviceThatIsFullRefusesTheOutput) {
    fixture::TempDir dir;
    const std::string source = dir.file("mono.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 4800, noise);
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    // Every write to /dev/full fails as on a full disk, so the split fails and its error carries
    // libsndfile's text.
    ctx.output("/dev/full");
    EXPECT_EQ(dsp_sc_do_split(ctx.handle()), 0);
    EXPECT_NE(ctx.error().find("[libsndfile]:"), std::string::npos) << ctx.error();
}

}  // namespace

// Outputs whose names are as long as the file system allows are written like any other: the
// temporary file beside each stays within the same name limit.
TEST(Split, OutputNamesAtTheFileNameLimitAreWritten) {
    fixture::TempDir dir;
    const std::string source = dir.file("source.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, 101, noise);
    // 251 letters plus ".wav" make a 255-character name, the longest many file systems allow.
    const std::string left = dir.file(std::string(251, 'l') + ".wav");
    const std::string right = dir.file(std::string(251, 'r') + ".wav");
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    ctx.output(left);
    ctx.output(right);
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    EXPECT_EQ(read_sound(left).frames(), 101);
    EXPECT_EQ(read_sound(right).frames(), 101);
    // Three entries, the source and two outputs, show that no temporary file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 3);
}
