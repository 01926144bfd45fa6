/*
 * Checks that show_message writes one "caption: text" line to standard error, dropping the caption
 * and colon when the caption is empty, and that a ScopedMessageHook takes every message while it
 * lives and gives output back to standard error when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_box.h"

using namespace legacy_conversion;

TEST(MessageBox, OneLineOnStandardError) {
    testing::internal::CaptureStderr();
    show_message("WAV (L) file", "Cannot Open WAV File");
    show_message("", "Error! Cannot Save Data to File");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WAV (L) file: Cannot Open WAV File\nError! Cannot Save Data to File\n");
}

TEST(MessageBox, HookCapturesAndIsRestored) {
    std::vector<std::string> seen;
    {
        ScopedMessageHook hook(
            [&](const std::string& caption, const std::string& text) { seen.push_back(caption + "|" + text); });
        show_message("c", "t");
    }
    EXPECT_EQ(seen, std::vector<std::string>{"c|t"});
    // The hook's scope has ended, so show_message writes to standard error again.
    testing::internal::CaptureStderr();
    show_message("x", "y");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "x: y\n");
}
