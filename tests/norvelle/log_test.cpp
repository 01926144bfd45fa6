// The log line shape and the memory report.
#include <gtest/gtest.h>

#include <string>

#include "log.h"
#include "memory_status.h"
#include "mux_fixture.h"

namespace {

using mux_test::LogCapture;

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

TEST(LogPrintf, KeepsPercentSignsOfArguments) {
    LogCapture log;
    norvelle::log_printf("Error: %s\n", "cannot open \"/tmp/100% mix %s.wav\"");
    EXPECT_EQ(log.lines.at(0), "Error: cannot open \"/tmp/100% mix %s.wav\"\r\n");
}

TEST(LogPrintf, CutsLongTextsAt4092Characters) {
    LogCapture log;
    norvelle::log_printf("%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(log.lines.at(0), std::string(4092, 'x') + "\r\n");
}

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
    norvelle::set_memory_status_query({});
}

TEST(MemoryReport, ReturnsWhatIsFreeBelow2GiB) {
    for (uint64_t free : {1ull << 30, 0x80000000ull, 12345ull, 0ull}) {
        mux_test::MemoryOverride memory(free);
        LogCapture log;
        EXPECT_EQ(norvelle::report_memory_status(), free);
        EXPECT_EQ(log.lines.size(), 8u);
    }
}

TEST(MemoryReport, SystemQueryGivesPlausibleFigures) {
    norvelle::MemoryStatus s = norvelle::query_system_memory_status();
    EXPECT_GT(s.total_physical, 0u);
    EXPECT_LE(s.available_physical, s.total_physical);
    EXPECT_LE(s.memory_load, 100u);
    EXPECT_GE(s.total_page_file, s.total_physical);
    EXPECT_GT(s.available_virtual, 0u);
}

}  // namespace
