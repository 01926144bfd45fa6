// The read-back before a commit: a finished output must be exactly the bytes written, with a
// header that declares its length and chunks that tile it; anything else is never put in place.
#include <gtest/gtest.h>

#include "byte_stream.h"
#include "legacy_test_support.h"
#include "output_check.h"
#include "output_files.h"

using namespace fixture;
using namespace legacy_test;
using legacy_conversion::OutputForm;

namespace {

struct CheckCase {
    std::string name;
    Bytes file;
    OutputForm form;
    bool whole;
    int64_t written_delta = 0;  // the length the writer claims, against the file's
    // Unsigned arithmetic wraps a negative delta back below the file's length.
    uint64_t written_length() const { return file.size() + static_cast<uint64_t>(written_delta); }
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

std::vector<CheckCase> cases() {
    const Bytes good = wav(1, 8000, 8, Bytes(5, 1), {chunk("DISP", text("abc"))});
    Bytes size_off = good;
    size_off[4] += 2;
    Bytes trailing = good;
    append(trailing, Bytes(3, 0));
    Bytes no_pad = riff({chunk("fmt ", fmt_body(1, 8000, 8)), Chunk{"data", Bytes(5, 1), {}, false}});
    Bytes cut = good;
    cut.resize(cut.size() - 2);
    cut[4] -= 2;
    // Three bytes after the last chunk, too few for a chunk header: counted by the RIFF size, or not.
    Bytes trailing_in_form = good;
    append(trailing_in_form, Bytes(3, 0));
    trailing_in_form[4] += 3;
    Bytes beyond_form = good;
    append(beyond_form, Bytes(3, 0));
    const Bytes good_aiff = aiff({chunk("COMM", comm_body(1, 3, 8, 8000)), chunk("SSND", ssnd_body(Bytes(3, 1)))});
    return {
        {"Wave", good, OutputForm::riff, true},
        {"Aiff", good_aiff, OutputForm::aiff, true},
        {"ShorterThanWritten", good, OutputForm::riff, false, 2},
        {"LongerThanWritten", good, OutputForm::riff, false, -2},
        {"RiffSizeOff", size_off, OutputForm::riff, false},
        {"TrailingBytes", trailing, OutputForm::riff, false},
        {"TrailingBytesInsideTheForm", trailing_in_form, OutputForm::riff, false},
        {"LongerThanWrittenPastTheForm", beyond_form, OutputForm::riff, false, -3},
        {"OddChunkWithoutPad", no_pad, OutputForm::riff, false},
        {"LastChunkCut", cut, OutputForm::riff, false},
        {"NoData", riff({chunk("fmt ", fmt_body(1, 8000, 8))}), OutputForm::riff, false},
        {"NoFormat", riff({chunk("data", Bytes(4))}), OutputForm::riff, false},
        {"AiffReadAsWave", good_aiff, OutputForm::riff, false},
        {"WaveReadAsAiff", good, OutputForm::aiff, false},
        {"AiffWithoutSsnd", aiff({chunk("COMM", comm_body(1, 3, 8, 8000))}), OutputForm::aiff, false},
        {"HeaderOnly", riff({}), OutputForm::riff, false},
        {"Empty", {}, OutputForm::riff, false},
    };
}

class ReadBack : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ReadBack, WholeFilesOnly) {
    const CheckCase& c = GetParam();
    fixture::TempDir dir;
    write_file(dir / "out", c.file);
    EXPECT_EQ(legacy_conversion::written_file_is_whole(dir / "out", c.written_length(), c.form), c.whole);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadBack, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CheckCase>& param_info) { return param_info.param.name; });

// A set whose second output does not read back whole is not committed: both targets stay.
TEST(ReadBack, ASetWithOneBrokenOutputReplacesNothing) {
    fixture::TempDir dir;
    write_file(dir / "a.wav", text("older a"));
    write_file(dir / "b.wav", text("older b"));
    const Bytes good = wav(1, 8000, 8, Bytes(4, 1));
    Bytes broken = good;
    broken[4] += 2;  // the RIFF size promises more than was written
    {
        legacy_conversion::OutputFiles outs(OutputForm::riff);
        ASSERT_TRUE(outs.add(dir / "a.wav"));
        ASSERT_TRUE(outs.add(dir / "b.wav"));
        ASSERT_TRUE(outs.stream(0).write(good.data(), good.size()));
        ASSERT_TRUE(outs.stream(1).write(broken.data(), broken.size()));
        EXPECT_FALSE(outs.commit());
    }
    EXPECT_EQ(read_file(dir / "a.wav"), text("older a"));
    EXPECT_EQ(read_file(dir / "b.wav"), text("older b"));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.wav", "b.wav"}));
}

}  // namespace
