// The commit layer on its own: refusals before anything is written, all-or-nothing commits with
// faults injected at every step (one, or a second one while undoing the first), links followed, and
// replaced files keeping their mode and owner.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "file_text.h"
#include "output_commit/fault_injection.h"
#include "output_commit/output_set.h"
#include "temp_dir.h"

namespace {

using commit_test::get;
using commit_test::put;

using output_commit::OutputSet;
namespace faults = output_commit::testing;

bool write_all(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

struct OutputSetTest : ::testing::Test {
    fixture::TempDir dir;
    void TearDown() override { faults::clear_faults(); }
};

TEST_F(OutputSetTest, WritesTheSetUnderHiddenNamesAndCommitsItWhole) {
    put(dir / "L.wav", "old left");
    OutputSet set;
    ASSERT_EQ(set.add(dir / "L.wav"), 0) << set.error();
    ASSERT_EQ(set.add(dir / "R.wav"), 1) << set.error();
    for (std::size_t i = 0; i < 2; ++i) {
        auto name = std::filesystem::path(set.temporary_path(i)).filename().string();
        EXPECT_EQ(name.front(), '.');
        EXPECT_TRUE(name.ends_with(".part")) << name;
        EXPECT_EQ(std::filesystem::path(set.temporary_path(i)).parent_path(), dir.path());
    }
    const int fd = set.take_fd(0);
    ASSERT_TRUE(write_all(fd, "new left"));
    ASSERT_EQ(::close(fd), 0);
    EXPECT_EQ(get(dir / "L.wav"), "old left");  // nothing changes before the commit
    put(set.temporary_path(1), "new right");
    ASSERT_TRUE(set.commit()) << set.error();
    EXPECT_EQ(get(dir / "L.wav"), "new left");
    EXPECT_EQ(get(dir / "R.wav"), "new right");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
}

TEST_F(OutputSetTest, ASetDestroyedWithoutCommitLeavesNothing) {
    put(dir / "L.wav", "old");
    {
        OutputSet set;
        ASSERT_GE(set.add(dir / "L.wav"), 0);
        ASSERT_GE(set.add(dir / "R.wav"), 0);
        put(set.temporary_path(0), "new");
    }
    EXPECT_EQ(get(dir / "L.wav"), "old");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"L.wav"});
}

// A fault at any step of a commit of two outputs over two existing files: both stay as they were.
// Where links are refused the backups are copies, with steps of their own.
struct CommitFault {
    const char* name;
    faults::Call call;
    int nth;
    bool links_refused;
};

class CommitFaultTest : public OutputSetTest, public ::testing::WithParamInterface<CommitFault> {};

TEST_P(CommitFaultTest, LeavesEveryTargetAsItWasAndNoTemporaryFile) {
    put(dir / "L.wav", "old left");
    put(dir / "R.wav", "old right");
    OutputSet set;
    ASSERT_EQ(set.add(dir / "L.wav"), 0);
    ASSERT_EQ(set.add(dir / "R.wav"), 1);
    put(set.temporary_path(0), "new left");
    put(set.temporary_path(1), "new right");
    if (GetParam().links_refused) faults::fail_call(faults::Call::link, 1, EPERM, 100);
    faults::fail_call(GetParam().call, GetParam().nth, EIO);
    EXPECT_FALSE(set.commit());
    EXPECT_EQ(set.error(), std::strerror(EIO));
    EXPECT_EQ(get(dir / "L.wav"), "old left");
    EXPECT_EQ(get(dir / "R.wav"), "old right");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
}

// Counting the calls of a commit of two outputs: the two temporaries are closed and synced, a
// backup of each target is linked (or created, copied, synced and closed), the record is created,
// synced and closed, and the two renames follow.
INSTANTIATE_TEST_SUITE_P(Steps, CommitFaultTest,
                         ::testing::Values(CommitFault{"FirstClose", faults::Call::close, 1, false},
                                           CommitFault{"SecondClose", faults::Call::close, 2, false},
                                           CommitFault{"FirstSync", faults::Call::sync, 1, false},
                                           CommitFault{"SecondSync", faults::Call::sync, 2, false},
                                           CommitFault{"FirstLink", faults::Call::link, 1, false},
                                           CommitFault{"SecondLink", faults::Call::link, 2, false},
                                           CommitFault{"RecordCreate", faults::Call::create, 1, false},
                                           CommitFault{"RecordSync", faults::Call::sync, 3, false},
                                           CommitFault{"RecordClose", faults::Call::close, 3, false},
                                           CommitFault{"FirstRename", faults::Call::rename, 1, false},
                                           CommitFault{"SecondRename", faults::Call::rename, 2, false},
                                           CommitFault{"FirstCopyCreate", faults::Call::create, 1, true},
                                           CommitFault{"SecondCopySync", faults::Call::sync, 4, true},
                                           CommitFault{"FirstCopyClose", faults::Call::close, 3, true},
                                           CommitFault{"RecordCreateAfterCopies", faults::Call::create, 3, true},
                                           CommitFault{"RecordSyncAfterCopies", faults::Call::sync, 5, true},
                                           CommitFault{"SecondRenameAfterCopies", faults::Call::rename, 2, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Two faults in a row: the second rename fails, then so does the rename that would put the old
// L.wav back. The old file is never lost: it stays as the backup the error names, and the next job
// naming either target puts the set back whole.
class SecondFaultTest : public OutputSetTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondFaultTest, KeepsTheOldFileAndTheNextJobPutsTheSetBack) {
    const bool links_refused = GetParam();
    put(dir / "L.wav", "old left");
    put(dir / "R.wav", "old right");
    {
        OutputSet set;
        ASSERT_EQ(set.add(dir / "L.wav"), 0);
        ASSERT_EQ(set.add(dir / "R.wav"), 1);
        put(set.temporary_path(0), "new left");
        put(set.temporary_path(1), "new right");
        if (links_refused) faults::fail_call(faults::Call::link, 1, EPERM, 100);
        faults::fail_call(faults::Call::rename, 2, EIO, 2);
        EXPECT_FALSE(set.commit());
        faults::clear_faults();
        EXPECT_EQ(set.error_member(), 1);
        std::string backup;
        for (const auto& name : dir.entries())
            if (name.starts_with(".L.wav.") && name.ends_with(".keep")) backup = name;
        ASSERT_FALSE(backup.empty());
        EXPECT_EQ(set.error(),
                  std::string(std::strerror(EIO)) + "; the old file is kept as \"" + (dir / backup) + "\"");
        EXPECT_EQ(get(dir / backup), "old left");
        EXPECT_EQ(get(dir / "L.wav"), "new left");
        EXPECT_EQ(get(dir / "R.wav"), "old right");
    }
    OutputSet next;
    ASSERT_EQ(next.add(dir / "R.wav"), 0) << next.error();
    next.discard();
    EXPECT_EQ(get(dir / "L.wav"), "old left");
    EXPECT_EQ(get(dir / "R.wav"), "old right");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Backups, SecondFaultTest, ::testing::Values(false, true),
                         [](const auto& param_info) { return param_info.param ? "Copied" : "Linked"; });

// The undo of a new target (none was there before) is its removal; when that fails too, the next
// job removes it.
TEST_F(OutputSetTest, ANewTargetThatCannotBeRemovedIsRemovedByTheNextJob) {
    put(dir / "R.wav", "old right");
    {
        OutputSet set;
        ASSERT_EQ(set.add(dir / "L.wav"), 0);
        ASSERT_EQ(set.add(dir / "R.wav"), 1);
        put(set.temporary_path(0), "new left");
        put(set.temporary_path(1), "new right");
        faults::fail_call(faults::Call::rename, 2, EIO);
        faults::fail_call(faults::Call::unlink, 1, EIO);
        EXPECT_FALSE(set.commit());
        faults::clear_faults();
        EXPECT_EQ(get(dir / "L.wav"), "new left");
        EXPECT_EQ(get(dir / "R.wav"), "old right");
    }
    OutputSet next;
    ASSERT_EQ(next.add(dir / "L.wav"), 0) << next.error();
    next.discard();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"R.wav"});
    EXPECT_EQ(get(dir / "R.wav"), "old right");
}

TEST_F(OutputSetTest, ASecondRenameThatFailsRemovesTheFirstNewFile) {
    OutputSet set;
    ASSERT_EQ(set.add(dir / "L.wav"), 0);
    ASSERT_EQ(set.add(dir / "R.wav"), 1);
    faults::fail_call(faults::Call::rename, 2, ENOSPC);
    EXPECT_FALSE(set.commit());
    EXPECT_EQ(set.error_member(), 1);
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(OutputSetTest, WithoutHardLinksTheSetStillCommitsAndLeavesNothingBehind) {
    put(dir / "L.wav", "old left");
    put(dir / "R.wav", "old right");
    OutputSet set;
    ASSERT_EQ(set.add(dir / "L.wav"), 0);
    ASSERT_EQ(set.add(dir / "R.wav"), 1);
    put(set.temporary_path(0), "new left");
    put(set.temporary_path(1), "new right");
    faults::fail_call(faults::Call::link, 1, EPERM);
    ASSERT_TRUE(set.commit()) << set.error();
    EXPECT_EQ(get(dir / "L.wav"), "new left");
    EXPECT_EQ(get(dir / "R.wav"), "new right");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
}

TEST_F(OutputSetTest, RefusesBeforeWritingWhatAnOpenWouldRefuseOrWhatNamesOneFileTwice) {
    std::filesystem::create_directory(dir / "folder");
    put(dir / "a.wav", "a");
    std::filesystem::create_hard_link(dir / "a.wav", dir / "hard.wav");
    std::filesystem::create_symlink("a.wav", dir / "link.wav");
    std::filesystem::create_symlink("loop2.wav", dir / "loop.wav");
    std::filesystem::create_symlink("loop.wav", dir / "loop2.wav");
    std::filesystem::create_symlink("self.wav", dir / "self.wav");
    struct Case {
        std::string first, second, error;
    };
    const Case cases[] = {
        {dir / "x.wav", dir / "folder", std::strerror(EISDIR)},
        {dir / "x.wav", "", std::strerror(ENOENT)},
        {dir / "x.wav", dir / "missing/y.wav", std::strerror(ENOENT)},
        {dir / "x.wav", dir / "x.wav", "The same file is named as two outputs"},
        {dir / "x.wav", dir / "folder/../x.wav", "The same file is named as two outputs"},
        {dir / "a.wav", dir / "hard.wav", "The same file is named as two outputs"},
        {dir / "a.wav", dir / "link.wav", "The same file is named as two outputs"},
        {dir / "x.wav", "/dev/null", "Not a regular file"},
        {dir / "x.wav", dir / "loop.wav", std::strerror(ELOOP)},
        {dir / "x.wav", dir / "self.wav", std::strerror(ELOOP)},
        {dir / "x.wav", dir / "self.wav/y.wav", std::strerror(ELOOP)},
    };
    for (const auto& c : cases) {
        OutputSet set;
        ASSERT_EQ(set.add(c.first), 0) << c.first;
        EXPECT_EQ(set.add(c.second), -1) << c.second;
        EXPECT_EQ(set.error(), c.error) << c.second;
        EXPECT_EQ(set.error_member(), 1);
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.wav", "folder", "hard.wav", "link.wav", "loop.wav",
                                                       "loop2.wav", "self.wav"}));
    EXPECT_EQ(get(dir / "a.wav"), "a");
}

// One rule for every caller: existing files by device and inode, a file that does not exist yet by
// its path once links are followed.
TEST_F(OutputSetTest, SameFileByDeviceAndInodeOrForANewFileByItsPath) {
    put(dir / "a.wav", "a");
    put(dir / "other.wav", "o");
    std::filesystem::create_hard_link(dir / "a.wav", dir / "hard.wav");
    std::filesystem::create_symlink(dir / "a.wav", dir / "soft.wav");
    std::filesystem::create_symlink("new.wav", dir / "to-new.wav");
    std::filesystem::create_directory(dir / "sub");
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {dir / "a.wav", dir / "hard.wav", true},
        {dir / "a.wav", dir / "soft.wav", true},
        {dir / "a.wav", dir / "./a.wav", true},
        {dir / "a.wav", dir / "sub/../a.wav", true},
        {dir / "a.wav", dir / "other.wav", false},
        {dir / "a.wav", dir / "new.wav", false},
        {dir / "new.wav", dir / "./new.wav", true},
        {dir / "new.wav", dir / "to-new.wav", true},
        {dir / "new.wav", dir / "sub/../new.wav", true},
        {dir / "new.wav", dir / "new2.wav", false},
        {dir / "new.wav", dir / "sub/new.wav", false},
        {"", dir / "a.wav", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(output_commit::same_file(c.a, c.b), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(output_commit::same_file(c.b, c.a), c.same) << c.b << " and " << c.a;
    }
}

TEST_F(OutputSetTest, ASymlinkedTargetIsWrittenThroughAndTheLinkStays) {
    std::filesystem::create_directory(dir / "real");
    put(dir / "real/take.wav", "old");
    std::filesystem::create_symlink("real/take.wav", dir / "take.wav");
    std::filesystem::create_symlink("real/new.wav", dir / "dangling.wav");
    OutputSet set;
    ASSERT_EQ(set.add(dir / "take.wav"), 0);
    ASSERT_EQ(set.add(dir / "dangling.wav"), 1);
    EXPECT_EQ(std::filesystem::path(set.temporary_path(0)).parent_path(), dir.path() / "real");
    put(set.temporary_path(0), "new");
    put(set.temporary_path(1), "fresh");
    ASSERT_TRUE(set.commit()) << set.error();
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "take.wav"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.wav"));
    EXPECT_EQ(get(dir / "take.wav"), "new");
    EXPECT_EQ(get(dir / "real/new.wav"), "fresh");
}

TEST_F(OutputSetTest, AReplacedFileKeepsItsModeAndOwner) {
    put(dir / "take.wav", "old");
    ::chmod((dir / "take.wav").c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((dir / "take.wav").c_str(), 12345, 23456), 0);
    }
    OutputSet set;
    ASSERT_EQ(set.add(dir / "take.wav"), 0);
    put(set.temporary_path(0), "new");
    ASSERT_TRUE(set.commit());
    struct stat status {};
    ASSERT_EQ(::stat((dir / "take.wav").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(status.st_uid, 12345u);
        EXPECT_EQ(status.st_gid, 23456u);
    }
}

TEST_F(OutputSetTest, TemporaryNamesFitTheFileNameLimitAndKeepWholeCharacters) {
    std::string name;
    while (name.size() < 250) name += "é";  // two bytes each
    name += ".wav";
    name.resize(255);
    auto hidden = std::filesystem::path(output_commit::hidden_name_beside(dir / name, "part")).filename().string();
    EXPECT_LE(hidden.size(), 255u);
    EXPECT_TRUE(hidden.ends_with(".part"));
    OutputSet set;
    EXPECT_EQ(set.add(dir / std::string(255, 'n')), 0) << set.error();
}

// A writer that picks the container from the extension gets a temporary name that keeps it.
TEST_F(OutputSetTest, TemporaryNamesEndInTheCallersSuffix) {
    OutputSet set;
    ASSERT_EQ(set.add(dir / "take.l.WAV", "part.WAV"), 0) << set.error();
    ASSERT_EQ(set.add(dir / std::string(255, 'n'), "part.aiff"), 1) << set.error();
    const auto short_name = std::filesystem::path(set.temporary_path(0)).filename().string();
    EXPECT_TRUE(short_name.starts_with(".take.l.WAV.")) << short_name;
    EXPECT_TRUE(short_name.ends_with(".part.WAV")) << short_name;
    const auto long_name = std::filesystem::path(set.temporary_path(1)).filename().string();
    EXPECT_LE(long_name.size(), 255u);
    EXPECT_TRUE(long_name.ends_with(".part.aiff")) << long_name;
    set.discard();
    EXPECT_TRUE(dir.entries().empty());
}

// Run as an ordinary user in a world-writable folder: files the user may not write are refused
// although a rename there would replace them.
TEST_F(OutputSetTest, RefusesFilesTheCallerMayNotWrite) {
    ::chmod(dir.path().c_str(), 01777);
    put(dir / "readonly.wav", "keep");
    ::chmod((dir / "readonly.wav").c_str(), 0444);
    put(dir / "foreign.wav", "keep");  // owned by root when the test runs as root
    ::chmod((dir / "foreign.wav").c_str(), 0644);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
        const bool foreign_case = ::geteuid() != 0;
        OutputSet set;
        if (set.add(dir / "readonly.wav") != -1 || set.error() != std::strerror(EACCES)) _exit(1);
        if (foreign_case && ::getuid() == 65534 && set.add(dir / "foreign.wav") != -1) _exit(2);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(get(dir / "readonly.wav"), "keep");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"foreign.wav", "readonly.wav"}));
}

// In a world-writable sticky folder a rename over a file that is neither the caller's nor in a
// folder of the caller's is refused: so is the output, before anything (a backup link to the
// foreign file included) is made. Run as nobody; the caller's own file there is replaced.
TEST_F(OutputSetTest, RefusesAForeignFileInAStickyFolderBeforeMakingAnything) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    ::chmod(dir.path().c_str(), 01777);
    put(dir / "L.wav", "root's");
    ::chmod((dir / "L.wav").c_str(), 0666);
    put(dir / "R.wav", "nobody's");
    ASSERT_EQ(::chown((dir / "R.wav").c_str(), 65534, 65534), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        OutputSet set;
        if (set.add(dir / "R.wav") != 0) _exit(4);
        if (set.add(dir / "L.wav") != -1 || set.error() != std::strerror(EPERM)) _exit(5);
        const int fd = set.take_fd(0);
        if (!write_all(fd, "new") || ::close(fd) != 0 || !set.commit()) _exit(6);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(get(dir / "L.wav"), "root's");
    EXPECT_EQ(get(dir / "R.wav"), "new");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
}

}  // namespace
