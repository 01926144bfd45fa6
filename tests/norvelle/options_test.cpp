// The argument list built from the export's arguments, and its parsing.
#include <gtest/gtest.h>

#include "mux_options.h"

namespace {

using norvelle::ArgumentList;

// Mode 1 adds "-mute" and mode 2 adds "-muteall" straight after the program name. Mode 0 and any
// other value, such as 7 or -1, add no mute word, so those lists keep seven entries.
TEST(ArgumentList, PutsTheMuteWordOnlyForModesOneAndTwo) {
    struct Case {
        int mode;
        ArgumentList expected;
    };
    const Case cases[] = {
        {0, {"norvelle.exe", "-in", "m.wav", "-wav", "w.wav", "-out", "o.wav"}},
        {1, {"norvelle.exe", "-mute", "-in", "m.wav", "-wav", "w.wav", "-out", "o.wav"}},
        {2, {"norvelle.exe", "-muteall", "-in", "m.wav", "-wav", "w.wav", "-out", "o.wav"}},
        {7, {"norvelle.exe", "-in", "m.wav", "-wav", "w.wav", "-out", "o.wav"}},
        {-1, {"norvelle.exe", "-in", "m.wav", "-wav", "w.wav", "-out", "o.wav"}},
    };
    // Every case uses the same three paths, so the expected lists can differ only in the mute
    // word.
    for (const auto& c : cases) EXPECT_EQ(norvelle::build_argument_list("m.wav", "w.wav", "o.wav", c.mode), c.expected);
}

// A null path keeps its slot as an empty string rather than dropping it, so each option word stays
// followed by its path.
TEST(ArgumentList, NullPathsBecomeEmpty) {
    EXPECT_EQ(norvelle::build_argument_list(nullptr, nullptr, nullptr, 0),
              (ArgumentList{"norvelle.exe", "-in", "", "-wav", "", "-out", ""}));
}

TEST(ParseArguments, TakesThePathsAndTheMuteMode) {
    norvelle::MuxOptions o;
    norvelle::parse_arguments(norvelle::build_argument_list("m.wav", "w.wav", "o.wav", 2), o);
    EXPECT_EQ(o.mute_mode, 2);
    EXPECT_EQ(o.bwf_adm_path, "m.wav");
    EXPECT_EQ(o.wav_path, "w.wav");
    EXPECT_EQ(o.out_path, "o.wav");
}

// The word after -in, -wav or -out is always taken as that option's path, even when it reads like
// an option. So "-muteall" here sets no mute mode, and the mode stays 0.
TEST(ParseArguments, APathThatLooksLikeAnOptionIsStillAPath) {
    norvelle::MuxOptions o;
    norvelle::parse_arguments(norvelle::build_argument_list("-muteall", "-out", "-in", 0), o);
    EXPECT_EQ(o.mute_mode, 0);
    EXPECT_EQ(o.bwf_adm_path, "-muteall");
    EXPECT_EQ(o.wav_path, "-out");
    EXPECT_EQ(o.out_path, "-in");
}

// Trace: "x" sets nothing. "-in a" and then "-in b" leave "b", and "-mute" and then "-muteall"
// leave mode 2. "stray" is ignored, and the final "-out" has no word after it, so out_path stays
// empty.
TEST(ParseArguments, LaterOptionsWinAndATrailingWordDoesNothing) {
    norvelle::MuxOptions o;
    norvelle::parse_arguments({"x", "-in", "a", "-mute", "-in", "b", "-muteall", "-wav", "c", "stray", "-out"}, o);
    EXPECT_EQ(o.bwf_adm_path, "b");
    EXPECT_EQ(o.wav_path, "c");
    EXPECT_EQ(o.out_path, "");
    EXPECT_EQ(o.mute_mode, 2);
}

}  // namespace
