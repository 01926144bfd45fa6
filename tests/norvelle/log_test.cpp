// The log line shape, the channel a program that loads the library gets, and the memory report.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "child_wait.h"
#include "log.h"
#include "memory_status.h"
#include "mux_fixture.h"
#include "norvelle/norvelle.h"

namespace {

using mux_test::LogCapture;

// Helper program spawned as the child. It loads the library and runs one mux with the three paths
// it is given.
const std::string kChild = std::string(TEST_BIN_DIR) + "/norvelle_plain_mux";

// Whole file as raw bytes. If the file cannot be opened, the iterator range is empty and so is the
// result.
std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The search restarts one character past each hit, so overlapping occurrences are counted too.
std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// A mux in a process of its own, of a master that does not exist, with VANTREL_MUX_LOG set to
// `setting` (unset when null). Returns what the process wrote to standard error.
std::string failing_mux_in_child(const char* setting, const mux_test::TempDir& dir) {
    // None of these files exist before the call, so the mux fails on the missing master.
    // stderr.txt is the only file created on purpose.
    const std::string missing = dir.file("no-master.wav");
    const std::string wav = dir.file("no-input.wav");
    const std::string out = dir.file("out.wav");
    const std::string errors = dir.file("stderr.txt");
    std::vector<char*> argv{const_cast<char*>(kChild.c_str()), const_cast<char*>(missing.c_str()),
                            const_cast<char*>(wav.c_str()), const_cast<char*>(out.c_str()), nullptr};
    // Copies this process's environment, removes any inherited VANTREL_MUX_LOG and adds `setting`
    // when given. The vector must outlive posix_spawn, since envp points into its strings.
    std::vector<std::string> environment = mux_test::environment_with_mux_log(setting);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard error goes to stderr.txt, truncated on each spawn, so each call returns
    // only that run's output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kChild.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    const int status = fixture::wait_for_child(pid, "the mux child of a missing master");
    // The test expects the child to exit with 10 plus the mux's failure code; any other exit or a
    // signal is reported with the raw status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10 + MuxFailed) << "status " << status;
    return text_of(errors);
}

// Like a debugger's output channel, the log says nothing unless asked: "1" sends every line to
// standard error, another value names a file the lines are appended to.
TEST(LogChannel, IsSilentUnlessAskedFor) {
    const std::string banner = "norvelle - BWF ADM Muxer.\r\n";
    // Unset, empty and "0" must all keep the child silent. The folder then holds only stderr.txt,
    // so no log file was created either.
    for (const char* setting : {static_cast<const char*>(nullptr), "", "0"}) {
        mux_test::TempDir dir;
        EXPECT_EQ(failing_mux_in_child(setting, dir), "") << (setting ? setting : "unset");
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"stderr.txt"}));
    }

    mux_test::TempDir dir;
    const std::string shown = failing_mux_in_child("1", dir);
    // rfind with start 0 is a starts-with test: the output must begin with CR LF followed by the
    // banner line.
    EXPECT_EQ(shown.rfind("\r\n" + banner, 0), 0u) << shown;
    EXPECT_NE(shown.find("\r\nError: "), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");

    // To a file, appended run after run, the same lines as on standard error.
    const std::string file = dir.file("mux.log");
    // With a file path as the setting, standard error stays empty. A second run appends to the
    // file, so it holds the text twice and the banner twice.
    EXPECT_EQ(failing_mux_in_child(file.c_str(), dir), "");
    EXPECT_EQ(text_of(file), shown);
    EXPECT_EQ(failing_mux_in_child(file.c_str(), dir), "");
    EXPECT_EQ(text_of(file), shown + shown);
    EXPECT_EQ(count_of(text_of(file), banner), 2u);

    // A file that cannot be opened leaves the channel silent and the call unharmed.
    EXPECT_EQ(failing_mux_in_child(dir.file("no-such-folder/mux.log").c_str(), dir), "");
}

// As the cases show, trailing spaces, tabs, VT, FF, CR and LF are removed and exactly one CR LF is
// added. Leading blanks and inner newlines stay, and an empty or all-blank text becomes a lone CR
// LF.
TEST(LogPrintf, ReplacesTrailingWhiteSpaceWithOneCrLf) {
    struct Case {
        const char* text;
        const char* sent;
    };
    const Case cases[] = {
        {"\nChunks:\n", "\nChunks:\r\n"}, {"\n", "\r\n"},           {"", "\r\n"},
        {"Done...", "Done...\r\n"},       {"end\n\n", "end\r\n"},   {"tabs \t\v\f\r\n ", "tabs\r\n"},
        {"a\nb\n", "a\nb\r\n"},           {"  lead", "  lead\r\n"}, {" \t \n", "\r\n"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        norvelle::log_printf("%s", c.text);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], c.sent) << "for \"" << c.text << "\"";
    }
}

// The argument's own % signs, even "%s", reach the line unchanged, so the argument is never used
// as a format.
TEST(LogPrintf, KeepsPercentSignsOfArguments) {
    LogCapture log;
    norvelle::log_printf("Error: %s\n", "cannot open \"/tmp/100% mix %s.wav\"");
    EXPECT_EQ(log.lines.at(0), "Error: cannot open \"/tmp/100% mix %s.wav\"\r\n");
}

// 5000 characters are cut to 4092, and the CR LF still follows, so the line is 4094 characters
// long.
TEST(LogPrintf, CutsLongTextsAt4092Characters) {
    LogCapture log;
    norvelle::log_printf("%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(log.lines.at(0), std::string(4092, 'x') + "\r\n");
}

// The injected figures are all in bytes and are reported in KB. For example, 16 GiB is 16777216
// KB, and 2^47 bytes is 137438953472 KB; 4096 bytes fewer is 4 KB fewer. The return value is the
// free physical memory, 8 GiB here, capped at 2^31 bytes.
TEST(MemoryReport, WritesEightAlignedLinesAndCapsAt2GiB) {
    norvelle::set_memory_status_query([] {
        norvelle::MemoryStatus s;
        s.memory_load = 37;
        s.total_physical = 16ull << 30;
        s.available_physical = 8ull << 30;
        s.total_page_file = 20ull << 30;
        s.available_page_file = 9ull << 30;
        s.total_virtual = 1ull << 47;
        s.available_virtual = (1ull << 47) - 4096;
        s.available_extended_virtual = 0;
        return s;
    });
    LogCapture log;
    EXPECT_EQ(norvelle::report_memory_status(), 2147483648u);
    const std::vector<std::string> expected = {
        "There is       37 percent of memory in use.\r\n",
        "There are 16777216 total KB of physical memory.\r\n",
        "There are 8388608 free  KB of physical memory.\r\n",
        "There are 20971520 total KB of paging file.\r\n",
        "There are 9437184 free  KB of paging file.\r\n",
        "There are 137438953472 total KB of virtual memory.\r\n",
        "There are 137438953468 free  KB of virtual memory.\r\n",
        "There are       0 free  KB of extended memory.\r\n",
    };
    EXPECT_EQ(log.lines, expected);
    // An empty query function puts the default query back, so later tests see real figures again.
    norvelle::set_memory_status_query({});
}

// At or below the 2 GiB cap (0x80000000 equals it) the free figure is returned unchanged,
// including 0. All eight report lines are still written each time.
TEST(MemoryReport, ReturnsWhatIsFreeBelow2GiB) {
    for (uint64_t free : {1ull << 30, 0x80000000ull, 12345ull, 0ull}) {
        mux_test::MemoryOverride memory(free);
        LogCapture log;
        EXPECT_EQ(norvelle::report_memory_status(), free);
        EXPECT_EQ(log.lines.size(), 8u);
    }
}

// Figures from the real system differ per machine, so only relations that must hold between them
// are checked.
TEST(MemoryReport, SystemQueryGivesPlausibleFigures) {
    norvelle::MemoryStatus s = norvelle::query_system_memory_status();
    EXPECT_GT(s.total_physical, 0u);
    EXPECT_LE(s.available_physical, s.total_physical);
    EXPECT_LE(s.memory_load, 100u);
    EXPECT_GE(s.total_page_file, s.total_physical);
    EXPECT_GT(s.available_virtual, 0u);
}

}  // namespace
