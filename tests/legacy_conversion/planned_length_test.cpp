// The lengths the WAV exports plan before writing (the sizes they hold against the 32-bit RIFF
// limit) are the lengths they then write, pad bytes included: inputs whose data, carried chunks and
// bext chunk have odd sizes.
#include <gtest/gtest.h>

#include <filesystem>

#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "legacy_test_support.h"
#include "wave_scan.h"
#include "wave_split.h"
#include "wave_to_bwf.h"

using namespace fixture;
using namespace legacy_test;

namespace {

struct PlannedCase {
    std::string name;
    Bytes input;
    bool split;  // SplitWave, else ConvertWAV2BWF
};
void PrintTo(const PlannedCase& c, std::ostream* os) { *os << c.name; }

std::vector<PlannedCase> cases() {
    // 5 stereo 8-bit frames: 5 data bytes in each split output, 10 in the BWF one.
    const Bytes odd_frames = interleaved(5, 2, 1);
    const Chunk disp = chunk("DISP", text("odd"));
    const Chunk odd_bext = chunk("bext", Bytes(605, 0x42));
    return {
        {"SplitOddData", wav(2, 8000, 8, odd_frames), true},
        {"SplitOddDataAndDisp", wav(2, 8000, 8, odd_frames, {disp}), true},
        {"SplitOddBext", riff({odd_bext, chunk("fmt ", fmt_body(2, 8000, 8)), chunk("data", odd_frames)}), true},
        {"BwfOddDisp", wav(2, 8000, 8, odd_frames, {disp}), false},
        {"BwfOddData", wav(1, 8000, 8, Bytes(7, 0x80)), false},
        {"BwfOddBext", riff({chunk("fmt ", fmt_body(1, 8000, 8)), odd_bext, chunk("data", Bytes(7, 0x80))}), false},
    };
}

class PlannedLength : public ::testing::TestWithParam<PlannedCase> {};

TEST_P(PlannedLength, IsTheLengthWritten) {
    const PlannedCase& c = GetParam();
    fixture::TempDir dir;
    write_file(dir / "in.wav", c.input);
    uint64_t planned = 0;
    {
        auto in = legacy_conversion::FileStream::open_for_reading(dir / "in.wav");
        ASSERT_TRUE(in);
        const legacy_conversion::WaveScan scan = legacy_conversion::scan_wave(*in);
        ASSERT_TRUE(scan.ok());
        planned = c.split ? legacy_conversion::split_output_length(*in, scan)
                          : legacy_conversion::bwf_output_length(*in, scan);
    }
    std::vector<std::string> outputs;
    if (c.split) {
        ASSERT_EQ(SplitWave((dir / "in.wav").c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
        outputs = {dir / "l.wav", dir / "r.wav"};
    } else {
        ASSERT_GT(ConvertWAV2BWF((dir / "in.wav").c_str(), (dir / "out.wav").c_str()), 0);
        outputs = {dir / "out.wav"};
    }
    for (const std::string& output : outputs) {
        EXPECT_EQ(std::filesystem::file_size(output), planned) << output;
        parse_strict_riff(read_file(output));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, PlannedLength, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<PlannedCase>& param_info) { return param_info.param.name; });

}  // namespace
