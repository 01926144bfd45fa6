// The commit layer on its own: refusals before anything is written, all-or-nothing commits with
// faults injected at every step (one, or a second one while undoing the first), backups and records
// that stand before the first rename, links followed, replaced files keeping their mode and owner,
// a live temporary of the process replaced by another set of it, a commit lock let go whatever its
// unlock says, and a finished set that stays finished.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "child_wait.h"
#include "file_text.h"
#include "hidden_names.h"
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

    // The targets L.wav and R.wav as they were, and a set that replaces both, its new contents written.
    void replace_both(OutputSet& set) {
        put(dir / "L.wav", "old left");
        put(dir / "R.wav", "old right");
        ASSERT_EQ(set.add(dir / "L.wav"), 0);
        ASSERT_EQ(set.add(dir / "R.wav"), 1);
        put(set.temporary_path(0), "new left");
        put(set.temporary_path(1), "new right");
    }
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
    OutputSet set;
    ASSERT_NO_FATAL_FAILURE(replace_both(set));
    if (GetParam().links_refused) faults::fail_call(faults::Call::link, 1, EPERM, 100);
    faults::fail_call(GetParam().call, GetParam().nth, EIO);
    EXPECT_FALSE(set.commit());
    EXPECT_EQ(set.error(), std::strerror(EIO));
    EXPECT_EQ(get(dir / "L.wav"), "old left");
    EXPECT_EQ(get(dir / "R.wav"), "old right");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
}

// Counting the calls of a commit of two outputs: the two temporaries are closed and synced, a
// backup of each target is linked (or created, copied, synced, closed and renamed in), the record is
// created, synced and closed, and the two renames follow.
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
                                           CommitFault{"RecordWrite", faults::Call::write, 1, false},
                                           CommitFault{"FolderSyncBeforeRenames", faults::Call::folder_sync, 1, false},
                                           CommitFault{"FirstRename", faults::Call::rename, 1, false},
                                           CommitFault{"SecondRename", faults::Call::rename, 2, false},
                                           CommitFault{"FirstCopyCreate", faults::Call::create, 1, true},
                                           CommitFault{"SecondCopySync", faults::Call::sync, 4, true},
                                           CommitFault{"FirstCopyClose", faults::Call::close, 3, true},
                                           CommitFault{"FirstCopyBytes", faults::Call::copy_range, 1, true},
                                           CommitFault{"SecondCopyTimes", faults::Call::times, 2, true},
                                           CommitFault{"FirstCopyRenamedIn", faults::Call::rename, 1, true},
                                           CommitFault{"RecordCreateAfterCopies", faults::Call::create, 3, true},
                                           CommitFault{"RecordSyncAfterCopies", faults::Call::sync, 5, true},
                                           CommitFault{"SecondRenameAfterCopies", faults::Call::rename, 4, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Two faults in a row: the second rename fails, then so does the undo of the first (the rename
// that would put the old L.wav back, or the removal of a new L.wav). The old file is never lost: it
// stays as the backup the error names, and a new file left in place is named as no finished
// output; the next job naming either target puts the set back whole, old modes included.
struct SecondFault {
    const char* name;
    bool links_refused;
    bool left_existed;
};

class SecondFaultTest : public OutputSetTest, public ::testing::WithParamInterface<SecondFault> {};

TEST_P(SecondFaultTest, SaysWhatIsLeftAndTheNextJobPutsTheSetBack) {
    const SecondFault& c = GetParam();
    if (c.left_existed) {
        put(dir / "L.wav", "old left");
        ASSERT_EQ(::chmod((dir / "L.wav").c_str(), 0640), 0);
    }
    put(dir / "R.wav", "old right");
    {
        OutputSet set;
        ASSERT_EQ(set.add(dir / "L.wav"), 0);
        ASSERT_EQ(set.add(dir / "R.wav"), 1);
        put(set.temporary_path(0), "new left");
        put(set.temporary_path(1), "new right");
        if (c.links_refused) faults::fail_call(faults::Call::link, 1, EPERM, 100);
        // The second target's rename, after the copies' own where links are refused.
        faults::fail_call(faults::Call::rename,
                          c.links_refused && c.left_existed ? 4
                          : c.links_refused                 ? 3
                                                            : 2,
                          EIO, 2);
        if (!c.left_existed) faults::fail_call(faults::Call::unlink, 1, EIO);
        EXPECT_FALSE(set.commit());
        faults::clear_faults();
        EXPECT_EQ(set.error_member(), 1);
        std::string said = std::string(std::strerror(EIO)) + "; \"" + (dir / "L.wav") +
                           "\" is left in place and is not a finished output";
        if (c.left_existed) {
            std::string backup;
            for (const auto& name : dir.entries())
                if (name.starts_with(".L.wav.") && name.ends_with(".keep")) backup = name;
            ASSERT_FALSE(backup.empty());
            EXPECT_EQ(get(dir / backup), "old left");
            said = std::string(std::strerror(EIO)) + "; the old file is kept as \"" + (dir / backup) + "\"";
        }
        EXPECT_EQ(set.error(), said);
        EXPECT_EQ(get(dir / "L.wav"), "new left");
        EXPECT_EQ(get(dir / "R.wav"), "old right");
    }
    OutputSet next;
    ASSERT_EQ(next.add(dir / "R.wav"), 0) << next.error();
    next.discard();
    EXPECT_EQ(get(dir / "L.wav"), c.left_existed ? "old left" : "(missing)");
    EXPECT_EQ(get(dir / "R.wav"), "old right");
    EXPECT_EQ(dir.entries(),
              c.left_existed ? (std::vector<std::string>{"L.wav", "R.wav"}) : std::vector<std::string>{"R.wav"});
    struct stat status {};
    if (c.left_existed) {
        ASSERT_EQ(::stat((dir / "L.wav").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
}

INSTANTIATE_TEST_SUITE_P(Undo, SecondFaultTest,
                         ::testing::Values(SecondFault{"OldFileLinked", false, true},
                                           SecondFault{"OldFileCopied", true, true},
                                           SecondFault{"NewFileLeft", false, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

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
    OutputSet set;
    ASSERT_NO_FATAL_FAILURE(replace_both(set));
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
    const std::string hidden = output_commit::hidden_name(name, output_commit::random_tag(), "part");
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
    const int status = fixture::wait_for_child(child, "the set's adds as nobody");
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
    const int status = fixture::wait_for_child(child, "the set as nobody in a sticky folder");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(get(dir / "L.wav"), "root's");
    EXPECT_EQ(get(dir / "R.wav"), "new");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
}

// ---- every fault at every turn --------------------------------------------------------------------

const std::pair<faults::Call, const char*> kCalls[] = {
    {faults::Call::create, "create"},
    {faults::Call::link, "link"},
    {faults::Call::rename, "rename"},
    {faults::Call::close, "close"},
    {faults::Call::unlink, "unlink"},
    {faults::Call::sync, "sync"},
    {faults::Call::folder_sync, "folder_sync"},
    {faults::Call::write, "write"},
    {faults::Call::copy_range, "copy_range"},
    {faults::Call::clone, "clone"},
    {faults::Call::chown, "chown"},
    {faults::Call::chmod, "chmod"},
    {faults::Call::times, "times"},
    {faults::Call::lock, "lock"},
    {faults::Call::unlock, "unlock"},
};

struct Sweep {
    const char* name;
    bool links_refused;
    int times;  // the failing call, and as many of its kind after it
};

class FaultSweep : public OutputSetTest, public ::testing::WithParamInterface<Sweep> {
protected:
    // "old", "new", or what each target holds.
    std::string state() const {
        const std::string l = get(dir / "L.wav"), r = get(dir / "R.wav");
        if (l == "old left" && r == "old right") return "old";
        if (l == "new left" && r == "new right") return "new";
        return l + " / " + r;
    }
    unsigned mode_of(const std::string& name) const {
        struct stat status {};
        return ::stat((dir / name).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }
};

// A commit of two outputs over two files, each call of the layer failing at each of its turns:
// commit() says truly whether the set is all new or all old (once the next job has put right what a
// failed undo left, as its error says), the old files' modes stay, and no hidden file is left.
TEST_P(FaultSweep, EveryFailureEndsWithTheWholeSetItReports) {
    const Sweep& c = GetParam();
    int fired = 0;
    for (const auto& [call, call_name] : kCalls) {
        if (c.links_refused && call == faults::Call::link) continue;  // that is how links are refused
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(call_name) + " " + std::to_string(nth));
            faults::clear_faults();
            for (const auto& name : dir.entries()) std::filesystem::remove(dir / name);
            put(dir / "L.wav", "old left");
            put(dir / "R.wav", "old right");
            ASSERT_EQ(::chmod((dir / "L.wav").c_str(), 0640), 0);
            ASSERT_EQ(::chmod((dir / "R.wav").c_str(), 0604), 0);
            bool committed = false, hit = false;
            std::string error;
            {
                OutputSet set;
                ASSERT_EQ(set.add(dir / "L.wav"), 0) << set.error();
                ASSERT_EQ(set.add(dir / "R.wav"), 1) << set.error();
                put(set.temporary_path(0), "new left");
                put(set.temporary_path(1), "new right");
                if (c.links_refused) faults::fail_call(faults::Call::link, 1, EPERM, 100);
                faults::fail_call(call, nth, EIO, c.times);
                committed = set.commit();
                error = set.error();
                hit = faults::calls_made(call) >= nth;
            }
            faults::clear_faults();
            const bool undo_failed = error.find(" is kept as ") != std::string::npos ||
                                     error.find(" is left in place ") != std::string::npos;
            if (committed) {
                EXPECT_EQ(state(), "new");
            } else if (!undo_failed) {
                EXPECT_EQ(state(), "old") << error;
            }
            {
                OutputSet next;
                ASSERT_EQ(next.add(dir / "L.wav"), 0) << next.error();
            }
            EXPECT_EQ(state(), committed ? "new" : "old") << error;
            EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
            // A mode or owner that could not be set is the one call whose failure a commit outlives.
            if (call != faults::Call::chmod && call != faults::Call::chown) {
                EXPECT_EQ(mode_of("L.wav"), 0640u);
                EXPECT_EQ(mode_of("R.wav"), 0604u);
            }
            if (!hit) {
                EXPECT_TRUE(committed) << error;
                break;
            }
            ++fired;
        }
    }
    EXPECT_GT(fired, 20);
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultSweep,
                         ::testing::Values(Sweep{"Once", false, 1}, Sweep{"TwiceInARow", false, 2},
                                           Sweep{"OnceWithoutLinks", true, 1},
                                           Sweep{"TwiceInARowWithoutLinks", true, 2}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// What makes a set recoverable after a crash or a power cut at its first rename: every backup and
// the record are on disk, and so are their names (the folder synced after the last of them).
class RecordStandsTest : public OutputSetTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RecordStandsTest, BackupsAndRecordAreSyncedWithTheirFolderBeforeTheFirstRename) {
    OutputSet set;
    ASSERT_NO_FATAL_FAILURE(replace_both(set));
    if (GetParam()) faults::fail_call(faults::Call::link, 1, EPERM, 100);
    faults::trace_calls(true);
    ASSERT_TRUE(set.commit()) << set.error();
    const std::vector<faults::Call> calls = faults::traced_calls();
    // The first rename of a target, after the copies' own renames where links are refused.
    auto first_rename = std::find(calls.begin(), calls.end(), faults::Call::rename);
    for (int copy = 0; GetParam() && copy < 2 && first_rename != calls.end(); ++copy)
        first_rename = std::find(first_rename + 1, calls.end(), faults::Call::rename);
    ASSERT_NE(first_rename, calls.end());
    // The last call before it that made or changed a backup or the record, and the last folder sync.
    std::ptrdiff_t last_made = -1, last_folder_sync = -1;
    for (auto it = calls.begin(); it != first_rename; ++it) {
        const auto at = it - calls.begin();
        if (*it == faults::Call::folder_sync)
            last_folder_sync = at;
        else if (*it != faults::Call::chown && *it != faults::Call::chmod)
            last_made = at;
    }
    ASSERT_GE(last_made, 0);
    EXPECT_GT(last_folder_sync, last_made) << "the folder is not synced after the record";
    EXPECT_EQ(std::count(calls.begin(), first_rename, faults::Call::sync), GetParam() ? 5 : 3)
        << "the new files, the copies and the record are each synced once";
}

INSTANTIATE_TEST_SUITE_P(Backups, RecordStandsTest, ::testing::Values(false, true),
                         [](const auto& param_info) { return param_info.param ? "Copied" : "Linked"; });

// ---- sets of one process that meet ---------------------------------------------------------------

// A set's own temporary is no other target: named as a later one, it is the earlier output's file.
TEST_F(OutputSetTest, ASetsOwnTemporaryNamedAsALaterTargetIsRefused) {
    OutputSet set;
    ASSERT_EQ(set.add(dir / "L.wav"), 0) << set.error();
    EXPECT_EQ(set.add(set.temporary_path(0)), -1);
    EXPECT_EQ(set.error(), "The same file is named as two outputs");
    EXPECT_EQ(set.size(), 1u);
    put(set.temporary_path(0), "new");
    ASSERT_TRUE(set.commit()) << set.error();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"L.wav"});
}

// The program hands its staging temporaries to a library as the outputs: the library's set replaces
// them as any targets (with no backup, record or folder sync: they are no user's files), and they
// stay the program's live temporaries (another job tidying the folder leaves them) until the
// program's set puts them in place.
TEST_F(OutputSetTest, LiveTemporariesReplacedByAnotherSetOfTheProcessStayLive) {
    put(dir / "L.wav", "old left");
    OutputSet owner;
    ASSERT_EQ(owner.add(dir / "L.wav", "part.wav"), 0) << owner.error();
    ASSERT_EQ(owner.add(dir / "R.wav", "part.wav"), 1) << owner.error();
    const std::string staging[2] = {owner.temporary_path(0), owner.temporary_path(1)};
    {
        OutputSet writer;
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_EQ(writer.add(staging[i]), static_cast<int>(i)) << writer.error();
            put(writer.temporary_path(i), i == 0 ? "new left" : "new right");
        }
        faults::clear_faults();
        ASSERT_TRUE(writer.commit()) << writer.error();
        EXPECT_EQ(faults::calls_made(faults::Call::rename), 2);
        for (const auto call : {faults::Call::link, faults::Call::create, faults::Call::folder_sync})
            EXPECT_EQ(faults::calls_made(call), 0);
    }
    EXPECT_EQ(get(staging[0]) + get(staging[1]), "new leftnew right");
    EXPECT_EQ(commit_test::run_child({"recover", dir / "other.wav"}), 0);
    EXPECT_EQ(get(staging[0]) + get(staging[1]), "new leftnew right") << "taken for left-overs";
    ASSERT_TRUE(owner.commit()) << owner.error();
    EXPECT_EQ(get(dir / "L.wav"), "new left");
    EXPECT_EQ(get(dir / "R.wav"), "new right");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
}

// ---- the commit lock --------------------------------------------------------------------------

// Whether another open of the folder could take its commit lock now, without waiting for it.
bool commit_lock_free(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
}

// An unlock that fails still lets go of the lock. The program's staging set keeps its folder open
// while a library's set of the same process writes there: a lock it kept would make that set, and
// every other job in the folder, wait for ever.
class FailedUnlockTest : public OutputSetTest, public ::testing::WithParamInterface<int> {};

TEST_P(FailedUnlockTest, LetsGoOfTheLockAndTheNextSetsCommit) {
    put(dir / "L.wav", "old left");
    OutputSet staging;
    faults::fail_call(faults::Call::unlock, 1, EIO, GetParam());
    // Whether the lock is held as each temporary is made (the second add takes it again).
    std::vector<bool> held;
    for (int nth = 1; nth <= 2; ++nth)
        faults::after_call(faults::Call::create, nth, [&] { held.push_back(!commit_lock_free(dir.path())); });
    // Asked without waiting after each add: a lock still held fails the test here rather than
    // hanging it below.
    ASSERT_EQ(staging.add(dir / "L.wav"), 0) << staging.error();
    ASSERT_TRUE(commit_lock_free(dir.path())) << "the staging set still holds the commit lock";
    ASSERT_EQ(staging.add(dir / "R.wav"), 1) << staging.error();
    ASSERT_TRUE(commit_lock_free(dir.path())) << "the staging set still holds the commit lock";
    ASSERT_EQ(faults::calls_made(faults::Call::unlock), 2);
    EXPECT_EQ(held, (std::vector<bool>{true, true}));
    {
        OutputSet library;
        ASSERT_EQ(library.add(dir / "B.wav"), 0) << library.error();
        put(library.temporary_path(0), "library");
        ASSERT_TRUE(library.commit()) << library.error();
    }
    EXPECT_EQ(commit_test::run_child({"commit", "child", dir / "C.wav"}), 0);
    put(staging.temporary_path(0), "new left");
    put(staging.temporary_path(1), "new right");
    ASSERT_TRUE(staging.commit()) << staging.error();
    EXPECT_TRUE(commit_lock_free(dir.path()));
    EXPECT_EQ(get(dir / "L.wav") + "|" + get(dir / "R.wav") + "|" + get(dir / "B.wav") + "|" + get(dir / "C.wav"),
              "new left|new right|library|child 0");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"B.wav", "C.wav", "L.wav", "R.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Unlock, FailedUnlockTest, ::testing::Values(1, 2),
                         [](const auto& param_info) { return param_info.param == 1 ? "Once" : "TwiceInARow"; });

// Where the file system has locks, one that cannot be taken ends the add or the commit: the set never
// goes on unlocked beside another job.
TEST_F(OutputSetTest, ACommitLockThatCannotBeTakenEndsTheAddOrTheCommit) {
    put(dir / "L.wav", "old left");
    OutputSet set;
    faults::fail_call(faults::Call::lock, 1, EIO);
    EXPECT_EQ(set.add(dir / "L.wav"), -1);
    EXPECT_EQ(set.error(), std::strerror(EIO));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"L.wav"});
    ASSERT_EQ(set.add(dir / "L.wav"), 0) << set.error();
    put(set.temporary_path(0), "new left");
    faults::fail_call(faults::Call::lock, 1, EIO);
    EXPECT_FALSE(set.commit());
    EXPECT_EQ(set.error(), std::strerror(EIO));
    EXPECT_EQ(set.error_member(), 0);
    EXPECT_EQ(get(dir / "L.wav"), "old left");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"L.wav"});
    EXPECT_TRUE(commit_lock_free(dir.path()));
}

// ---- a finished set -----------------------------------------------------------------------------

// A committed, failed or discarded set stays so: a later add or commit is refused with the reason,
// and nothing more is written or left.
enum class End { committed, failed, discarded };

struct AfterTheEnd {
    const char* name;
    End end;
    bool add;     // then add() another target
    bool commit;  // then commit()
    const char* said;
};

class FinishedSetTest : public OutputSetTest, public ::testing::WithParamInterface<AfterTheEnd> {};

TEST_P(FinishedSetTest, RefusesMoreOutputsAndAnotherCommit) {
    const AfterTheEnd& c = GetParam();
    OutputSet set;
    ASSERT_NO_FATAL_FAILURE(replace_both(set));
    if (c.end == End::discarded) {
        set.discard();
    } else {
        if (c.end == End::failed) faults::fail_call(faults::Call::rename, 1, EIO);
        ASSERT_EQ(set.commit(), c.end == End::committed) << set.error();
        faults::clear_faults();
    }
    if (c.add) {
        EXPECT_EQ(set.add(dir / "late.wav"), -1);
        EXPECT_EQ(set.error(), c.said);
        EXPECT_EQ(set.error_member(), -1);
    }
    if (c.commit) {
        EXPECT_FALSE(set.commit());
        EXPECT_EQ(set.error(), c.said);
    }
    EXPECT_EQ(set.take_fd(0), -1);
    EXPECT_EQ(set.fd(1), -1);
    const bool committed = c.end == End::committed;
    EXPECT_EQ(get(dir / "L.wav"), committed ? "new left" : "old left");
    EXPECT_EQ(get(dir / "R.wav"), committed ? "new right" : "old right");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
}

constexpr const char* kCommitted = "The output set has already been committed";
constexpr const char* kFailed = "The output set has already failed";
constexpr const char* kDiscarded = "The output set has been discarded";

INSTANTIATE_TEST_SUITE_P(
    Ends, FinishedSetTest,
    ::testing::Values(AfterTheEnd{"FailedThenCommit", End::failed, false, true, kFailed},
                      AfterTheEnd{"FailedThenAdd", End::failed, true, false, kFailed},
                      AfterTheEnd{"CommittedThenCommit", End::committed, false, true, kCommitted},
                      AfterTheEnd{"CommittedThenAdd", End::committed, true, false, kCommitted},
                      AfterTheEnd{"CommittedThenAddAndCommit", End::committed, true, true, kCommitted},
                      AfterTheEnd{"DiscardedThenAddAndCommit", End::discarded, true, true, kDiscarded}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
