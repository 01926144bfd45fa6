// Where the output goes: written whole beside the target and put in place only when complete,
// through symbolic links, keeping the replaced file's mode, never over a file the caller may not
// write; and progress lines that count only frames already written.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_wait.h"
#include "mux_fixture.h"
#include "norvelle/norvelle.h"

namespace {

using namespace mux_test;

const Bytes kEarlier = fixture::text("an earlier file that must survive");

void write_inputs(const TempDir& dir, uint64_t frames = 50) {
    fixture::write_file(dir.file("master.wav"), fixture::wav(4, 48000, 24, pcm(frames, 4, 24, 2)));
    fixture::write_file(dir.file("in.wav"), fixture::wav(2, 48000, 24, pcm(frames, 2, 24, 1)));
}

int mux(const TempDir& dir, const std::string& out) {
    return vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), out.c_str(), MuteNone);
}

mode_t mode_of(const std::string& path) {
    struct stat s {};
    EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
    return s.st_mode & 07777;
}

TEST(OutputPlace, AReplacedFileKeepsItsModeAndALinkIsWrittenThrough) {
    struct Case {
        const char* name;
        bool through_link;
        mode_t mode;
    };
    for (const Case& c :
         {Case{"PlainFile", false, 0604}, Case{"Symlink", true, 0640}, Case{"SymlinkToNothing", true, 0}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_inputs(dir);
        std::filesystem::create_directory(dir.file("real"));
        const std::string file = c.through_link ? dir.file("real/target.wav") : dir.file("out.wav");
        if (c.mode != 0) {
            fixture::write_file(file, kEarlier);
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        }
        if (c.through_link) std::filesystem::create_symlink("real/target.wav", dir.file("out.wav"));
        LogCapture log;
        ASSERT_EQ(mux(dir, dir.file("out.wav")), MuxDone) << log.all();
        EXPECT_EQ(std::filesystem::is_symlink(dir.file("out.wav")), c.through_link);
        SF_INFO info;
        EXPECT_EQ(read_ints(file, info).size(), 50u * 4u);
        if (c.mode != 0) {
            EXPECT_EQ(mode_of(file), c.mode);
        }
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wav", "master.wav", "out.wav", "real"}));
        EXPECT_EQ(std::filesystem::is_empty(dir.file("real")), !c.through_link);
    }
}

// Root may write any file, so the refusal is shown by a process of another user.
TEST(OutputPlace, AFileTheCallerMayNotWriteIsNotReplaced) {
    TempDir dir;
    write_inputs(dir);
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(90);
        const std::string out = dir.file("out.wav");
        fixture::write_file(out, kEarlier);
        if (::chmod(out.c_str(), 0444) != 0) ::_exit(91);
        LogCapture log;
        if (mux(dir, out) != MuxFailed) ::_exit(92);
        if (!log.contains("Error: cannot create \"" + out + "\": Permission denied\r\n")) ::_exit(93);
        if (fixture::read_file(out) != kEarlier) ::_exit(94);
        if (dir.entries() != std::vector<std::string>{"in.wav", "master.wav", "out.wav"}) ::_exit(95);
        ::_exit(0);
    }
    const int status = fixture::wait_for_child(child, "the mux as nobody");
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "90 setuid, 91 chmod, 92 result, 93 log line, 94 content, 95 leftovers";
}

// At each progress line the hidden file being written already holds that many frames.
TEST(Progress, EachLineCountsFramesAlreadyWritten) {
    TempDir dir;
    write_inputs(dir, 1000);
    MemoryOverride memory(memory_for_block(64, 4));
    const uint64_t header = 80;  // RIFF, the JUNK that reserves ds64, fmt and the data chunk header
    std::vector<std::string> failures;
    std::vector<uint64_t> totals;
    norvelle::set_log_sink([&](std::string_view line) {
        if (line.size() < 3 || line.find_first_not_of("0123456789\r\n") != std::string_view::npos) return;
        const uint64_t total = std::stoull(std::string(line));
        totals.push_back(total);
        uint64_t size = 0;
        for (const auto& name : dir.entries())
            if (name.rfind(".out.wav.", 0) == 0) size = std::filesystem::file_size(dir.file(name));
        if (size < header + total * 12)
            failures.push_back(std::string(line) + " with " + std::to_string(size) + " bytes");
    });
    const int result = mux(dir, dir.file("out.wav"));
    norvelle::set_log_sink({});
    EXPECT_EQ(result, MuxDone);
    std::vector<uint64_t> expected;
    for (uint64_t t = 64; t < 1000 + 64; t += 64) expected.push_back(std::min<uint64_t>(t, 1000));
    EXPECT_EQ(totals, expected);
    EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace
