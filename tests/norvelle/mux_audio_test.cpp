// The muxer's audio: channel replacement at every pair of widths, the mute table over block
// edges, and RF64 output.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "mux_fixture.h"
#include "norvelle/norvelle.h"
#include "run_muxer.h"

namespace {

using namespace mux_test;

// Shape of both inputs: channel count, bit width and frame count for the WAV and for the master.
struct Job {
    int wav_channels = 2;
    int wav_bits = 24;
    uint64_t wav_frames = 100;
    int master_channels = 16;
    int master_bits = 24;
    uint64_t master_frames = 100;
};

// The value the muxer must write for a WAV sample at another width: scaled by the power of two
// between the widths, truncated toward zero.
int64_t at_width(int64_t value, int from_bits, int to_bits) {
    const int64_t left = value * (1ll << (32 - from_bits));
    return left / (1ll << (32 - to_bits));
}

// Interleaved samples, in the form libsndfile's int reads report. The first wav_channels channels
// carry the WAV (seed 1) while the WAV lasts; every other sample is the master (seed 2). Past the
// WAV's end, MuteAll zeroes every channel, MuteReplaced zeroes only the replaced ones, and other
// modes keep the master.
std::vector<int> expected_output(const Job& j, int mute_mode) {
    const auto master_channels = static_cast<uint64_t>(j.master_channels);
    const auto wav_channels = static_cast<uint64_t>(j.wav_channels);
    std::vector<int> out;
    for (uint64_t f = 0; f < j.master_frames; ++f) {
        for (uint64_t c = 0; c < master_channels; ++c) {
            int64_t v = ramp(f, c, j.master_bits, 2);
            if (c < wav_channels && f < j.wav_frames)
                v = at_width(ramp(f, c, j.wav_bits, 1), j.wav_bits, j.master_bits);
            // A channel that was replaced keeps the master's sample after the WAV ends unless the
            // mute mode zeroes it.
            if (f >= j.wav_frames && (mute_mode == MuteAll || (mute_mode == MuteReplaced && c < wav_channels))) v = 0;
            out.push_back(left_justified(v, j.master_bits));
        }
    }
    return out;
}

// Both files are written at 48000 Hz with different seeds, so a master sample and a WAV sample
// cannot match by accident.
int run(const TempDir& dir, const Job& j, int mute_mode) {
    const auto u16 = [](int v) { return static_cast<uint16_t>(v); };
    fixture::write_file(dir.file("master.wav"),
                        fixture::wav(u16(j.master_channels), 48000, u16(j.master_bits),
                                     pcm(j.master_frames, u16(j.master_channels), j.master_bits, 2)));
    fixture::write_file(dir.file("in.wav"), fixture::wav(u16(j.wav_channels), 48000, u16(j.wav_bits),
                                                         pcm(j.wav_frames, u16(j.wav_channels), j.wav_bits, 1)));
    return vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(),
                       mute_mode);
}

class Replacement : public testing::TestWithParam<std::tuple<int, int>> {};

// For each width pair and for 4 and 16 master channels, the output keeps the master's channel
// count, rate and length. Only the three expected files remain in the folder.
TEST_P(Replacement, WavChannelsReplaceTheFirstAndTheRestAreUntouched) {
    auto [wav_bits, master_bits] = GetParam();
    for (int master_channels : {4, 16}) {
        TempDir dir;
        LogCapture log;
        Job j{2, wav_bits, 300, master_channels, master_bits, 300};
        ASSERT_EQ(run(dir, j, MuteNone), MuxDone) << log.all();
        SF_INFO info;
        std::vector<int> got = read_ints(dir.file("out.wav"), info);
        EXPECT_EQ(info.channels, master_channels);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.frames, 300);
        ASSERT_EQ(got, expected_output(j, MuteNone)) << wav_bits << " into " << master_bits;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wav", "master.wav", "out.wav"}));
    }
}

// Nine width combinations, named in the form Wav16bitIntoMaster24bit.
INSTANTIATE_TEST_SUITE_P(Widths, Replacement,
                         testing::Combine(testing::Values(16, 24, 32), testing::Values(16, 24, 32)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& param_info) {
                             return "Wav" + std::to_string(std::get<0>(param_info.param)) + "bitIntoMaster" +
                                    std::to_string(std::get<1>(param_info.param)) + "bit";
                         });

// Equal channel counts leave no master channel untouched.
TEST(Replacement, AWavAsWideAsTheMasterReplacesEveryChannel) {
    TempDir dir;
    LogCapture log;
    Job j{6, 16, 50, 6, 16, 50};
    ASSERT_EQ(run(dir, j, MuteNone), MuxDone) << log.all();
    SF_INFO info;
    EXPECT_EQ(read_ints(dir.file("out.wav"), info), expected_output(j, MuteNone));
}

// Blocks of 7 frames over a 40-frame master: the WAV file ends inside a block (19), on a block
// edge (21), with the master (40) or after it (55).
class MuteTable : public testing::TestWithParam<std::tuple<int, uint64_t>> {};

// memory_for_block(7, 4) = 7*48*4 = 1344 bytes, which gives blocks of 7 frames. The output always
// has the master's 40 frames, even for the 55-frame WAV.
TEST_P(MuteTable, FramesAfterTheWavFileFollowTheMuteMode) {
    auto [mode, wav_frames] = GetParam();
    TempDir dir;
    LogCapture log;
    Job j{2, 24, wav_frames, 4, 24, 40};
    MemoryOverride memory(memory_for_block(7, 4));
    const int result = run(dir, j, mode);
    EXPECT_EQ(result, wav_frames == 40 ? MuxDone : MuxFramesDiffer) << log.all();
    SF_INFO info;
    std::vector<int> got = read_ints(dir.file("out.wav"), info);
    EXPECT_EQ(info.frames, 40);
    EXPECT_EQ(got, expected_output(j, mode)) << "mode " << mode << ", WAV frames " << wav_frames;

    // One progress line per block of the main loop, none for the tail loop.
    std::vector<std::string> progress;
    // Expected totals advance by 7 up to the block that reaches the WAV's end (or 40), each capped
    // at 40. For 19 WAV frames that is 7, 14, 21; for 40 or 55 frames it is 7, 14, 21, 28, 35, 40.
    for (uint64_t total = 7; total < std::min<uint64_t>(wav_frames, 40) + 7; total += 7)
        progress.push_back(std::to_string(std::min<uint64_t>(total, 40)) + "\r\n");
    std::vector<std::string> numbers;
    // Keeps only lines made of digits and line ends, leaving out the bare CR LF separator.
    for (const auto& line : log.lines)
        if (!line.empty() && line.find_first_not_of("0123456789\r\n") == std::string::npos && line != "\r\n")
            numbers.push_back(line);
    EXPECT_EQ(numbers, progress);
    EXPECT_TRUE(log.contains("Total frames: 40\r\n"));
    EXPECT_EQ(log.lines.back(), "Done...\r\n");
    // The warning holds an inner LF before its second sentence, and it must appear exactly when
    // the frame counts differ.
    EXPECT_EQ(log.contains("Warning: Input Wave file and BWF ADM file don't have the same number of frames\n"
                           "(Input files are not the same length).\r\n"),
              wav_frames != 40);
}

// Sixteen combinations of mute mode and WAV length.
INSTANTIATE_TEST_SUITE_P(ModesAndLengths, MuteTable,
                         testing::Combine(testing::Values(0, 1, 2, 7), testing::Values(19u, 21u, 40u, 55u)),
                         [](const testing::TestParamInfo<std::tuple<int, uint64_t>>& param_info) {
                             return "Mode" + std::to_string(std::get<0>(param_info.param)) + "_Wav" +
                                    std::to_string(std::get<1>(param_info.param)) + "Frames";
                         });

TEST(MuteTable, BlocksOfOneFrame) {
    TempDir dir;
    LogCapture log;
    Job j{1, 16, 5, 3, 16, 9};
    MemoryOverride memory(0);  // a block of at least one frame even with no memory reported
    // One WAV channel replaces the first of three master channels for 5 of the 9 frames, and is
    // muted after that.
    EXPECT_EQ(run(dir, j, MuteReplaced), MuxFramesDiffer) << log.all();
    SF_INFO info;
    EXPECT_EQ(read_ints(dir.file("out.wav"), info), expected_output(j, MuteReplaced));
}

// With zero WAV frames no main-loop block runs. MuteAll then zeroes all 12 frames of all 4
// channels.
TEST(MuteTable, AnEmptyWavFileLeavesOnlyTheTailLoop) {
    TempDir dir;
    LogCapture log;
    Job j{2, 24, 0, 4, 24, 12};
    MemoryOverride memory(memory_for_block(5, 4));
    EXPECT_EQ(run(dir, j, MuteAll), MuxFramesDiffer) << log.all();
    SF_INFO info;
    EXPECT_EQ(read_ints(dir.file("out.wav"), info), expected_output(j, MuteAll));
}

// A small threshold stands in for 4 GiB.
TEST(Rf64Output, ALargeOutputIsCompletedAsRf64) {
    TempDir dir;
    LogCapture log;
    // 64 frames of 8 channels at 3 bytes is 1536 data bytes, more than the 1000-byte threshold set
    // below.
    Job j{2, 24, 64, 8, 24, 64};
    norvelle::set_output_writer_options(bw64::WriterOptions{1000});
    const int result = run(dir, j, MuteNone);
    // Defaults are restored before the ASSERT, which could return early, so later tests never
    // inherit the small threshold.
    norvelle::set_output_writer_options(bw64::WriterOptions{});
    ASSERT_EQ(result, MuxDone) << log.all();
    Bytes file = fixture::read_file(dir.file("out.wav"));
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RF64");
    // An RF64 output starts with "RF64" and has its ds64 chunk directly after the 12-byte header.
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "ds64");
    SF_INFO info;
    EXPECT_EQ(read_ints(dir.file("out.wav"), info), expected_output(j, MuteNone));
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(info.frames, 64);
}

// The master's data header holds 0xFFFFFFFF, so its true sizes are readable only from the ds64
// chunk. The output starts with "RIFF" rather than taking the master's form.
TEST(Rf64Output, AnRf64MasterIsRead) {
    TempDir dir;
    LogCapture log;
    const Bytes samples = pcm(30, 4, 16, 2);
    fixture::write_file(dir.file("master.wav"),
                        fixture::rf64({fixture::chunk("ds64", fixture::ds64_body(0, samples.size(), 30)),
                                       fixture::chunk("fmt ", fixture::fmt_body(4, 48000, 16)),
                                       fixture::chunk_lying("data", samples, 0xFFFFFFFFu)},
                                      "BW64"));
    fixture::write_file(dir.file("in.wav"), fixture::wav(2, 48000, 16, pcm(30, 2, 16, 1)));
    ASSERT_EQ(vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0),
              MuxDone)
        << log.all();
    SF_INFO info;
    EXPECT_EQ(read_ints(dir.file("out.wav"), info), expected_output(Job{2, 16, 30, 4, 16, 30}, MuteNone));
    Bytes out = fixture::read_file(dir.file("out.wav"));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
}

}  // namespace
