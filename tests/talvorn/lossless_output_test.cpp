// Outputs written with a lossless codec (ALAC for .caf, FLAC for .flac) are decoded before they are
// committed: one that does not decode to the samples written fails its job and leaves nothing,
// and every other one stands and decodes to exactly what was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "operation_support.h"

using namespace ops_test;

namespace {

enum class Job { split, combine, convert };

// Runs the job with the given inputs and outputs; a rate other than 0 is every output's sample
// rate, with bits (and floats when is_float) as their depth.
int run(Job kind, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs, std::string& error,
        int rate = 0, int bits = 0, int is_float = 0) {
    Context ctx;
    for (const std::string& input : inputs) EXPECT_EQ(ctx.input(input), 1) << input;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const int index = ctx.output(outputs[k]);
        if (rate == 0) continue;
        const int channels = kind == Job::split ? 1 : kind == Job::convert ? read_sound(inputs[k]).info.channels : 2;
        dsp_sc_adj_output_format(ctx.handle(), index, channels, bits, rate, is_float);
    }
    const int result = kind == Job::split     ? dsp_sc_do_split(ctx.handle())
                       : kind == Job::combine ? dsp_sc_do_combine(ctx.handle())
                                              : dsp_sc_do_convert(ctx.handle());
    error = ctx.error();
    const int ended = ctx.end();  // also 0 after a failed job, whose outputs were never completed
    if (result == 1) {
        EXPECT_EQ(ended, 1);
    }
    return result;
}

// libsndfile's ALAC encoder gives back other samples for a stereo pair of unrelated full-range
// 24-bit channels: the combined .caf fails the job and no file is left in the folder.
TEST(LosslessOutput, AStereoAlacThatChangesTheSamplesFailsTheJob) {
    fixture::TempDir dir;
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav"), target = dir.file("n.caf");
    write_int_file(left, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 96000, noise);
    write_int_file(right, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 96000,
                   [](long frame, int) { return noise(frame, 1); });
    std::string error;
    EXPECT_EQ(run(Job::combine, {left, right}, {target}, error), 0);
    EXPECT_NE(error.find("Error: Could not complete output file \"" + target +
                         "\".\n[libsndfile]:The written file does not decode to the samples written: its lossless "
                         "encoder changed them.\n"),
              std::string::npos)
        << error;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"l.wav", "r.wav"}));
}

struct LosslessCase {
    const char* name;
    Job kind;
    int input_format;
    int input_channels;  // of each input; combine has two
    const char* extension;
    int rate;  // 0: the input's own (48000), else every output's, resampled from 44100
    int bits;  // of the outputs, when resampled
};

const LosslessCase kCases[] = {
    {"SplitToAlac", Job::split, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, ".caf", 0, 0},
    {"SplitSixteenBitsToAlac", Job::split, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, ".caf", 0, 0},
    {"SplitToFlac", Job::split, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, ".flac", 0, 0},
    {"CombineToFlac", Job::combine, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, ".flac", 0, 0},
    {"CombineSixteenBitsToFlac", Job::combine, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, ".flac", 0, 0},
    {"ConvertToFlac", Job::convert, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, ".flac", 0, 0},
    {"ConvertToAlac", Job::convert, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, ".caf", 0, 0},
    {"SplitResampledToAlac", Job::split, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, ".caf", 48000, 16},
    {"ConvertResampledToAlac", Job::convert, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, ".caf", 48000, 24},
    {"ConvertResampledToFlac", Job::convert, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, ".flac", 48000, 16},
    {"ConvertResampledToTwentyFourBitFlac", Job::convert, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, ".flac", 48000, 24},
};

// What libsndfile itself makes of the floats in `from` when it writes them into `format`.
void encode_with_libsndfile(const std::string& from, const std::string& to, int format) {
    const Sound floats = read_sound(from);
    fixture::SoundWriter file(to, format, floats.info.samplerate, floats.info.channels);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    ASSERT_EQ(sf_writef_double(file, floats.samples.data(), floats.info.frames), floats.info.frames);
    file.close();
}

class LosslessJob : public ::testing::TestWithParam<LosslessCase> {};

// Each output decodes to exactly the samples of the same job written as a WAV file of the same
// depth; a resampled one, which is handed floats, to what libsndfile makes of the same floats.
TEST_P(LosslessJob, DecodesToExactlyWhatWasWritten) {
    const LosslessCase& c = GetParam();
    fixture::TempDir dir;
    const int input_rate = c.rate == 0 ? 48000 : 44100;
    std::vector<std::string> inputs = {dir.file("a.wav")};
    if (c.kind == Job::combine) inputs.push_back(dir.file("b.wav"));
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const int shift = static_cast<int>(k) * c.input_channels;
        write_int_file(inputs[k], c.input_format, input_rate, c.input_channels, 9000,
                       [shift](long frame, int channel) { return noise(frame, channel + shift); });
    }
    const int outputs = c.kind == Job::split ? c.input_channels : 1;
    std::vector<std::string> lossless, reference;
    for (int k = 0; k < outputs; ++k) {
        lossless.push_back(dir.file("out" + std::to_string(k) + c.extension));
        reference.push_back(dir.file("ref" + std::to_string(k) + ".wav"));
    }
    std::string error;
    ASSERT_EQ(run(c.kind, inputs, lossless, error, c.rate, c.bits), 1) << error;
    // The floats are kept whole in a 32-bit float WAV file.
    ASSERT_EQ(run(c.kind, inputs, reference, error, c.rate, c.rate == 0 ? 0 : 32, c.rate == 0 ? 0 : 1), 1) << error;
    for (int k = 0; k < outputs; ++k) {
        const auto n = static_cast<std::size_t>(k);
        const Sound got = read_sound(lossless[n]);
        ASSERT_TRUE(got.opened);
        EXPECT_EQ(got.info.format & SF_FORMAT_TYPEMASK,
                  std::string(c.extension) == ".caf" ? SF_FORMAT_CAF : SF_FORMAT_FLAC);
        if (c.rate != 0) {
            const std::string encoded = dir.file("ref" + std::to_string(k) + c.extension);
            encode_with_libsndfile(reference[n], encoded, got.info.format);
            reference[n] = encoded;
        }
        const Sound expected = read_sound(reference[n]);
        ASSERT_TRUE(expected.opened);
        ASSERT_EQ(got.info.channels, expected.info.channels);
        ASSERT_EQ(got.frames(), expected.frames());
        EXPECT_EQ(got.samples, expected.samples) << lossless[n];
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, LosslessJob, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LosslessCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
