// What an interrupted set leaves is put right by the next job in its folders, whichever file that
// job names: the set ends all old or all new and its hidden files go, whatever the moment it stopped
// (a kill at each step of a real commit, under strace); files a running job holds, files of other
// shapes and records that are not the caller's are left alone; a job waits while another commits
// in the folder, and sets committed side by side never mix.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "child_wait.h"
#include "file_text.h"
#include "commit_record.h"
#include "output_commit/fault_injection.h"
#include "folder.h"
#include "output_commit/output_set.h"
#include "temp_dir.h"

namespace {

using commit_test::get;
using commit_test::put;

namespace fs = std::filesystem;
using output_commit::CommitRecord;
using output_commit::FileId;
using output_commit::OutputSet;
using output_commit::RecordMember;

FileId id_at(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return output_commit::id_of(status);
}

output_commit::FileStamp stamp_at(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return output_commit::stamp_of(status);
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (!e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a job that names the targets and writes nothing, so that only its recovery acts.
void next_job_naming(const std::vector<std::string>& targets) {
    OutputSet set;
    for (const auto& target : targets) ASSERT_GE(set.add(target), 0) << set.error();
}

// The files a set of two outputs, L.wav and R.wav, leaves when it stops after `renamed` of its
// renames, made by hand: the targets' old files, the new ones under temporary names, backups
// (hard links, or copies as where links are refused) and the record, one copy in each folder.
struct StoppedSet {
    std::string folder[2];
    std::string names[2] = {"L.wav", "R.wav"};
    bool existed[2] = {true, true};
    bool copies = false;
    int renamed = 0;
    std::string tag = "00000000aa";
    CommitRecord record;

    std::string target(int k) const { return folder[k] + "/" + names[k]; }
    std::string name(int k) const { return names[k]; }
    std::string temporary(int k) const { return "." + name(k) + ".000000000" + std::to_string(k + 1) + ".part"; }
    std::string backup(int k) const { return "." + name(k) + ".000000000" + std::to_string(k + 3) + ".keep"; }
    std::string record_path(int k) const { return folder[k] + "/." + name(k) + "." + tag + ".commit"; }
    std::string old_text(int k) const { return "old " + name(k); }
    std::string new_text(int k) const { return "new " + name(k); }

    void make() {
        record.members.clear();
        for (int k = 0; k < 2; ++k) {
            RecordMember m;
            m.folder = folder[k];
            m.folder_id = id_at(folder[k]);
            m.target = name(k);
            m.temporary = temporary(k);
            put(folder[k] + "/" + m.temporary, new_text(k));
            m.new_file = id_at(folder[k] + "/" + m.temporary);
            m.new_stamp = stamp_at(folder[k] + "/" + m.temporary);
            if (existed[k]) {
                put(target(k), old_text(k));
                // An old file was written well before the job, as it is when a user runs one.
                fs::last_write_time(target(k), fs::file_time_type::clock::now() - std::chrono::hours(1));
                m.old_file = id_at(target(k));
                m.old_stamp = stamp_at(target(k));
                m.backup = backup(k);
                const std::string kept = folder[k] + "/" + m.backup;
                if (copies) {
                    put(kept, old_text(k));
                    fs::last_write_time(kept, fs::last_write_time(target(k)));
                } else {
                    fs::create_hard_link(target(k), kept);
                }
                m.backup_file = id_at(kept);
            }
            record.members.push_back(m);
        }
        const std::string bytes = output_commit::encode_record(record);
        put(record_path(0), bytes);
        if (folder[1] != folder[0]) put(record_path(1), bytes);
        for (int k = 0; k < renamed; ++k) fs::rename(folder[k] + "/" + temporary(k), target(k));
    }

    // "old", "new", or what is wrong.
    std::string state() const {
        std::string found[2];
        for (int k = 0; k < 2; ++k) {
            const std::string text = get(target(k));
            found[k] = text == new_text(k)                                        ? "new"
                       : (existed[k] ? text == old_text(k) : text == "(missing)") ? "old"
                                                                                  : "target " + name(k) + ": " + text;
        }
        return found[0] == found[1] ? found[0] : found[0] + " and " + found[1];
    }

    std::vector<std::string> plain_entries(int k) const {
        std::vector<std::string> found;
        for (int j = 0; j < 2; ++j)
            if (folder[j] == folder[k] && fs::exists(target(j))) found.push_back(name(j));
        std::sort(found.begin(), found.end());
        return found;
    }
};

enum class NextJob { names_left, names_right, names_another_file };

struct StopCase {
    const char* name;
    bool right_existed;
    bool copies;
    int renamed;
    NextJob next;  // what the next job names
    const char* whole;
};

const StopCase kStopCases[] = {
    {"NothingRenamed", true, false, 0, NextJob::names_left, "old"},
    {"OneRenamed", true, false, 1, NextJob::names_left, "old"},
    {"OneRenamedFoundThroughTheOther", true, false, 1, NextJob::names_right, "old"},
    {"OneRenamedFoundByAJobNamingAnotherFile", true, false, 1, NextJob::names_another_file, "old"},
    {"OneRenamedWithCopies", true, true, 1, NextJob::names_left, "old"},
    {"BothRenamed", true, false, 2, NextJob::names_left, "new"},
    {"BothRenamedFoundThroughTheOther", true, false, 2, NextJob::names_right, "new"},
    {"BothRenamedWithCopies", true, true, 2, NextJob::names_another_file, "new"},
    {"OneRenamedBesideANewTarget", false, false, 1, NextJob::names_right, "old"},
    {"BothRenamedBesideANewTarget", false, false, 2, NextJob::names_another_file, "new"},
};

class StoppedSetTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedSetTest, EndsWholeWithNoHiddenFileLeft) {
    const StopCase& c = GetParam();
    for (bool two_folders : {false, true}) {
        SCOPED_TRACE(two_folders ? "targets in two folders" : "targets in one folder");
        fixture::TempDir dir;
        fs::create_directory(dir / "sub");
        StoppedSet set;
        set.folder[0] = dir.path().string();
        set.folder[1] = two_folders ? dir / "sub" : dir.path().string();
        set.existed[1] = c.right_existed;
        set.copies = c.copies;
        set.renamed = c.renamed;
        set.make();
        const std::string named = c.next == NextJob::names_left    ? set.target(0)
                                  : c.next == NextJob::names_right ? set.target(1)
                                                                   : set.folder[0] + "/another.wav";
        next_job_naming({named});
        EXPECT_EQ(set.state(), c.whole);
        EXPECT_EQ(entries(set.folder[0]), set.plain_entries(0));
        EXPECT_EQ(entries(set.folder[1]), set.plain_entries(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, StoppedSetTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct RecoveryTest : ::testing::Test {
    fixture::TempDir dir;
    StoppedSet set;
    void SetUp() override { set.folder[0] = set.folder[1] = dir.path().string(); }
    void TearDown() override { output_commit::testing::clear_faults(); }
};

// Someone replaced L.wav after the crash: it is neither the set's old nor its new file, so it stays,
// and its old file is given back beside it; R.wav gets its old file back.
TEST_F(RecoveryTest, ATargetChangedSinceIsLeftAsItIs) {
    set.renamed = 2;
    set.make();
    fs::remove(set.target(0));
    put(set.target(0), "someone else's");
    next_job_naming({set.target(1)});
    EXPECT_EQ(get(set.target(0)), "someone else's");
    EXPECT_EQ(get(dir / "L.orig.wav"), "old L.wav");
    EXPECT_EQ(get(set.target(1)), "old R.wav");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"L.orig.wav", "L.wav", "R.wav"}));
}

// An old file whose giving back fails stays hidden as it was, and the job after gives it back.
TEST_F(RecoveryTest, AnOldFileNotGivenBackIsGivenBackByTheNextJob) {
    set.renamed = 1;
    set.make();
    fs::last_write_time(set.target(0), fs::last_write_time(set.target(0)) + std::chrono::seconds(5));
    output_commit::testing::fail_call(output_commit::testing::Call::rename, 1, EIO, 2);
    next_job_naming({set.target(1)});
    EXPECT_EQ(get(dir / set.backup(0)), "old L.wav");
    EXPECT_FALSE(fs::exists(dir / "L.orig.wav"));
    output_commit::testing::clear_faults();
    next_job_naming({set.target(1)});
    EXPECT_EQ(get(dir / "L.orig.wav"), "old L.wav");
    EXPECT_EQ(get(set.target(0)), "new L.wav");
    EXPECT_EQ(get(set.target(1)), "old R.wav");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"L.orig.wav", "L.wav", "R.wav"}));
}

// A recovery that fails halfway keeps the record, and the job after it finishes the work.
TEST_F(RecoveryTest, ARecoveryThatFailsIsFinishedByTheNextJob) {
    set.renamed = 1;
    set.make();
    output_commit::testing::fail_call(output_commit::testing::Call::rename, 1, EIO);
    next_job_naming({set.target(0)});
    EXPECT_TRUE(fs::exists(set.record_path(0)));
    EXPECT_EQ(set.state(), "new and old");
    output_commit::testing::clear_faults();
    next_job_naming({set.target(1)});
    EXPECT_EQ(set.state(), "old");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"L.wav", "R.wav"}));
}

// A record the job cannot trust steers nothing: another user's, another version's, or one that
// names a member in a folder which holds no copy of it.
TEST_F(RecoveryTest, ARecordOfAnotherUserIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the record to another user";
    set.renamed = 1;
    set.make();
    ASSERT_EQ(::chown(set.record_path(0).c_str(), 65534, 65534), 0);
    auto before = entries(dir.path());
    next_job_naming({set.target(0)});
    EXPECT_EQ(set.state(), "new and old");
    // Its backups stay; a temporary no job holds goes, as every one does.
    before.erase(std::find(before.begin(), before.end(), set.temporary(1)));
    EXPECT_EQ(entries(dir.path()), before);
}

TEST_F(RecoveryTest, AnotherVersionsRecordStays) {
    set.renamed = 1;
    set.make();
    std::string bytes = get(set.record_path(0));
    bytes.replace(bytes.find("set 1"), 5, "set 2");
    put(set.record_path(0), bytes);
    next_job_naming({set.target(0)});
    EXPECT_TRUE(fs::exists(set.record_path(0)));
    EXPECT_EQ(get(set.target(0)), "new L.wav");
}

TEST_F(RecoveryTest, ATornRecordGoesWithTheLeftOvers) {
    set.make();
    const std::string bytes = get(set.record_path(0));
    put(set.record_path(0), bytes.substr(0, bytes.size() / 2));
    next_job_naming({set.target(0), set.target(1)});
    EXPECT_EQ(set.state(), "old");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"L.wav", "R.wav"}));
}

// R.wav, elsewhere, holds its new file and L.wav its old one, but the folder holds no copy of the
// record: L.wav's files are tidied, and nothing elsewhere changes.
TEST_F(RecoveryTest, AMemberInAFolderWithoutACopyIsNotTouched) {
    fs::create_directory(dir / "elsewhere");
    set.folder[1] = dir / "elsewhere";
    set.make();
    fs::rename(set.folder[1] + "/" + set.temporary(1), set.target(1));
    fs::remove(set.record_path(1));
    next_job_naming({set.target(0)});
    EXPECT_EQ(get(set.target(0)), "old L.wav");
    EXPECT_EQ(get(set.target(1)), "new R.wav");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"L.wav"});
    EXPECT_EQ(entries(dir / "elsewhere"), (std::vector<std::string>{set.backup(1), "R.wav"}));
}

// A record found beside a target may name only files of our shapes in folders that hold the same
// record: a member that names another file as a backup or temporary is refused, and only the members
// read whole before it put old files back.
TEST_F(RecoveryTest, ARecordNamingAnyOtherFileIsRefused) {
    set.renamed = 1;
    set.make();
    put(dir / "precious.wav", "precious");
    CommitRecord forged = set.record;
    forged.members[1].temporary = "precious.wav";
    put(set.record_path(0), output_commit::encode_record(forged));
    next_job_naming({set.target(0)});
    EXPECT_EQ(get(dir / "precious.wav"), "precious");
    EXPECT_EQ(get(set.target(0)), "old L.wav");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"L.wav", "R.wav", "precious.wav"}));
}

// A set whose targets were the temporaries of a job that is gone, stopped halfway: the next job in
// the folder, whatever it names, removes all of it and leaves the real target as it was.
TEST_F(RecoveryTest, WhatASetNestedInAGoneJobLeftGoesWithItsTemporaries) {
    put(dir / "L.wav", "old L");
    set.names[0] = ".L.wav.1111111111.part.wav";
    set.names[1] = ".R.wav.2222222222.part.wav";
    set.renamed = 1;
    set.make();
    next_job_naming({dir / "another.wav"});
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"L.wav"});
    EXPECT_EQ(get(dir / "L.wav"), "old L");
}

// Left-over files of this layer's shapes go, whichever file of the folder the next job names, and
// whatever a running job holds stays. A backup no record names goes only where its target holds the
// same bytes; any other may be the last copy of an old file and is given back beside its target.
// Anything of another shape, or of our shape but not a regular file, stays.
TEST(LeftOvers, EveryOneOfOurShapesThatNoJobHoldsGoes) {
    fixture::TempDir dir;
    put(dir / "L.wav", "L");
    put(dir / "M.wav", "M");
    commit_test::HeldChild running({"hold", dir / "L.wav", dir / "M.wav"});
    ASSERT_TRUE(running.ready());
    const std::vector<std::string> held = entries(dir.path());
    struct Entry {
        std::string name;
        std::string text;
        std::string after;  // "" when it goes, the name it has after the job otherwise
    };
    const std::vector<Entry> left = {
        {".L.wav.0123456789.part", "left over", ""},                          // a temporary
        {".L.wav.0123456789.part.wav", "left over", ""},                      // with the suffix a writer asked for
        {".L.wav.abcdef0123.part.part", "left over", ""},                     //
        {".M.wav.0123456789.part", "left over", ""},                          // of a file the job does not name
        {".Q.wav.0123456789.part", "left over", ""},                          // of no file at all
        {".L.wav.0123456789.keep", "L", ""},                                  // a backup of L.wav as it is now
        {"..L.wav.1111111111.part.wav.0123456789.keep", "left over", ""},     // of a temporary: never a user's file
        {".L.wav.1111111111.keep", "old L", "L.orig.wav"},                    // L.wav's old file: given back
        {".L.wav.2222222222.keep", "older L", "L.orig-2.wav"},                // and where that name is taken
        {".N.wav.0123456789.keep", "old N", "N.orig.wav"},                    // N.wav is gone: the last copy
        {".L.wav.0123456789.part~", "left over", ".L.wav.0123456789.part~"},  // and none of these is of our shape
        {".L.wav.012345678.part", "left over", ".L.wav.012345678.part"},      //
        {".L.wav.0123456789.Part", "left over", ".L.wav.0123456789.Part"},    //
        {".L.wav.ABCDEF0123.part", "left over", ".L.wav.ABCDEF0123.part"},    //
        {"L.wav.0123456789.part", "left over", "L.wav.0123456789.part"},      //
        {".L.wav.0123456789.keep.wav", "left over", ".L.wav.0123456789.keep.wav"},  //
        {".L.wav.xyz.part", "left over", ".L.wav.xyz.part"},                        //
    };
    for (const auto& e : left) put(dir / e.name, e.text);
    // Our shapes, but no regular files: someone else's.
    const std::vector<std::string> others = {".L.wav.3333333333.keep", ".L.wav.4444444444.keep",
                                             ".L.wav.5555555555.keep", ".L.wav.3333333333.part",
                                             ".L.wav.4444444444.part", ".L.wav.5555555555.part"};
    for (std::size_t k = 0; k < 2; ++k) {
        fs::create_symlink("L.wav", dir / others[3 * k]);
        ASSERT_EQ(::mkfifo((dir / others[3 * k + 1]).c_str(), 0600), 0);
        fs::create_directory(dir / others[3 * k + 2]);
    }
    next_job_naming({dir / "another.wav"});
    for (const auto& e : left) {
        if (e.after.empty() || e.after != e.name) EXPECT_FALSE(fs::exists(dir / e.name)) << e.name;
        if (!e.after.empty()) EXPECT_EQ(get(dir / e.after), e.text) << e.name;
    }
    for (const auto& name : others) EXPECT_TRUE(fs::exists(fs::symlink_status(dir / name))) << name;
    EXPECT_EQ(get(dir / "L.wav"), "L");
    for (const auto& name : held) EXPECT_TRUE(fs::exists(dir / name)) << name << " is held by a running job";
    EXPECT_EQ(running.let_go(), 0);
    // What was given back is no file of ours: the jobs after leave it.
    next_job_naming({dir / "L.wav"});
    EXPECT_EQ(get(dir / "L.orig.wav"), "old L");
    EXPECT_EQ(get(dir / "N.orig.wav"), "old N");
}

// A split over L.wav and R.wav stopped between its two renames (L.wav new, R.wav old, the old L.wav
// kept, the record synced), then one more thing happens before the next job. The old files are
// never lost: put back where the set can be made whole, or given back beside a target that changed.
struct AfterwardCase {
    const char* name;
    std::function<void(StoppedSet&)> event;
    const char* whole;     // the targets after the next job
    bool left_given_back;  // L.wav's old file beside it as L.orig.wav
};

void rewrite_record(StoppedSet& set, const std::function<void(std::string&)>& change) {
    std::string bytes = get(set.record_path(0));
    change(bytes);
    put(set.record_path(0), bytes);
}

// The folder moved to another file system: every file there a copy, with its size and times.
void move_folder(StoppedSet& set) {
    const std::string moved = set.folder[0] + ".moved";
    fs::create_directory(moved);
    for (const auto& e : fs::directory_iterator(set.folder[0])) {
        const fs::path to = moved / e.path().filename();
        fs::copy_file(e.path(), to);
        fs::last_write_time(to, fs::last_write_time(e.path()));
    }
    fs::remove_all(set.folder[0]);
    fs::rename(moved, set.folder[0]);
}

const AfterwardCase kAfterwardCases[] = {
    {"Nothing", [](StoppedSet&) {}, "old", false},
    {"ATornRecord",
     [](StoppedSet& set) {
         rewrite_record(set, [](std::string& bytes) { bytes.resize(bytes.find("folder ", bytes.find("kept "))); });
     },
     "old", false},
    {"ARecordTornInItsFirstMember",
     [](StoppedSet& set) { rewrite_record(set, [](std::string& bytes) { bytes.resize(bytes.find("kept ")); }); },
     "new and old", true},
    {"ADamagedCompleteRecord",
     [](StoppedSet& set) { rewrite_record(set, [](std::string& bytes) { bytes[bytes.find(":/") + 2] ^= 1; }); }, "old",
     false},
    {"ADamagedChecksum",
     [](StoppedSet& set) { rewrite_record(set, [](std::string& bytes) { bytes[bytes.size() - 2] ^= 1; }); }, "old",
     false},
    {"AMovedFolder", move_folder, "old", false},
    {"ATouchedTarget",
     [](StoppedSet& set) {
         fs::last_write_time(set.target(0), fs::last_write_time(set.target(0)) + std::chrono::seconds(5));
     },
     "new and old", true},
    {"TheSameBytesWrittenAgain",
     [](StoppedSet& set) {
         const std::string text = get(set.target(0));
         fs::remove(set.target(0));
         put(set.target(0), text);
     },
     "new and old", true},
    {"AChmod", [](StoppedSet& set) { fs::permissions(set.target(0), fs::perms::owner_read | fs::perms::owner_write); },
     "old", false},
};

class AfterwardTest : public ::testing::TestWithParam<AfterwardCase> {};

TEST_P(AfterwardTest, NoOldFileIsLost) {
    const AfterwardCase& c = GetParam();
    for (bool copies : {false, true}) {
        SCOPED_TRACE(copies ? "backups copied" : "backups linked");
        fixture::TempDir dir;
        StoppedSet set;
        set.folder[0] = set.folder[1] = dir / "takes";
        fs::create_directory(set.folder[0]);
        set.copies = copies;
        set.renamed = 1;
        set.make();
        c.event(set);
        next_job_naming({set.folder[0] + "/another.wav"});
        EXPECT_EQ(set.state(), c.whole);
        EXPECT_EQ(get(set.target(1)), "old R.wav");
        std::vector<std::string> expected = {"L.wav", "R.wav"};
        if (c.left_given_back) {
            EXPECT_EQ(get(set.folder[0] + "/L.orig.wav"), "old L.wav");
            expected.insert(expected.begin(), "L.orig.wav");
        }
        EXPECT_EQ(entries(set.folder[0]), expected);
        // And the job after that changes nothing.
        next_job_naming({set.target(0)});
        EXPECT_EQ(entries(set.folder[0]), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Events, AfterwardTest, ::testing::ValuesIn(kAfterwardCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- a real commit killed at each step, then the next job -------------------------------------

std::string quoted(const std::string& text) { return "'" + text + "'"; }

bool strace_available() { return fixture::run_command("strace -V >/dev/null 2>&1") == 0; }

struct KillCase {
    const char* syscall;
    bool links_refused;
    const char* next_job_names;  // a file of the folder: the first target, or another one
};

class KilledCommit : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledCommit, LeavesEachTargetOldOrNewAndTheNextJobMakesTheSetWhole) {
    if (!strace_available()) GTEST_SKIP() << "strace is not installed";
    const KillCase& c = GetParam();
    fixture::TempDir dir;
    const std::string log = dir.path().string() + ".log";
    const std::string targets[2] = {dir / "L.wav", dir / "R.wav"};
    const std::string old_text[2] = {"old L", "old R"}, new_text[2] = {"job 0", "job 1"};
    int kills = 0;
    for (int nth = 1; nth < 100; ++nth) {
        SCOPED_TRACE(std::string(c.syscall) + " " + std::to_string(nth));
        for (int k = 0; k < 2; ++k) put(targets[k], old_text[k]);
        std::string command = "strace -f -qq -o " + quoted(log) + " -e trace=" + c.syscall +
                              ",linkat -e inject=" + c.syscall + ":signal=SIGKILL:when=" + std::to_string(nth);
        if (c.links_refused) command += " -e inject=linkat:error=EPERM";
        command += " " + quoted(COMMIT_CHILD) + " commit job " + quoted(targets[0]) + " " + quoted(targets[1]) +
                   " >/dev/null 2>&1";
        const int status = fixture::run_command(command);
        const bool killed = get(log).find("+++ killed by SIGKILL") != std::string::npos;
        if (!killed) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(get(targets[0]) + get(targets[1]), new_text[0] + new_text[1]);
            break;
        }
        ++kills;
        std::string found[2];
        for (int k = 0; k < 2; ++k) {
            const std::string text = get(targets[k]);
            found[k] = text == old_text[k] ? "old" : text == new_text[k] ? "new" : text;
            EXPECT_TRUE(found[k] == "old" || found[k] == "new") << targets[k] << ": " << text;
        }
        ASSERT_EQ(commit_test::run_child({"recover", dir / c.next_job_names}), 0);
        const std::string after[2] = {get(targets[0]), get(targets[1])};
        const bool all_old = after[0] == old_text[0] && after[1] == old_text[1];
        const bool all_new = after[0] == new_text[0] && after[1] == new_text[1];
        EXPECT_TRUE(all_old || all_new) << after[0] << " / " << after[1];
        // What was whole at the kill stays as it was.
        if (found[0] == found[1]) {
            EXPECT_EQ(all_new, found[0] == "new");
        }
        EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"L.wav", "R.wav"}));
    }
    fs::remove(log);
    EXPECT_GT(kills, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KilledCommit,
    ::testing::Values(KillCase{"linkat", false, "L.wav"}, KillCase{"renameat", false, "L.wav"},
                      KillCase{"unlinkat", false, "another.wav"}, KillCase{"fdatasync", false, "another.wav"},
                      KillCase{"fsync", false, "L.wav"}, KillCase{"write", false, "another.wav"},
                      KillCase{"renameat", true, "another.wav"}, KillCase{"unlinkat", true, "L.wav"},
                      KillCase{"fdatasync", true, "L.wav"}, KillCase{"copy_file_range", true, "another.wav"},
                      KillCase{"ioctl", true, "L.wav"}),
    [](const auto& param_info) {
        return std::string(param_info.param.syscall) + (param_info.param.links_refused ? "_without_links" : "");
    });

// ---- sets committed side by side ----------------------------------------------------------------

// True when the process waits for a lock (a "->" line of /proc/locks with its id).
bool waits_for_a_lock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, arrow, kind, advice, mode;
        long holder = 0;
        if (words >> number >> arrow >> kind >> advice >> mode >> holder && arrow == "->" && holder == pid) return true;
    }
    return false;
}

// A job stopped halfway through its commit (its record written, one target renamed) holds its
// folder: a second job there waits for it rather than take its record for a stale one and undo it,
// and each job's set ends whole.
TEST(SideBySide, AJobWaitsWhileAnotherCommitsInTheFolder) {
    fixture::TempDir dir;
    const std::string left = dir / "L.wav", right = dir / "R.wav";
    put(left, "old L");
    put(right, "old R");
    commit_test::HeldChild first({"--pause-after", "rename", "1", "commit", "first", left, right});
    ASSERT_TRUE(first.ready());
    ASSERT_EQ(get(left) + " / " + get(right), "first 0 / old R");
    const pid_t second = commit_test::start_child({"commit", "second", right});
    ASSERT_GT(second, 0);
    int status = 0;
    bool waited = false, ended = false;
    const auto give_up = std::chrono::steady_clock::now() + fixture::kChildBound;
    while (!(waited = waits_for_a_lock(second)) && !(ended = ::waitpid(second, &status, WNOHANG) != 0) &&
           std::chrono::steady_clock::now() < give_up)
        ::sched_yield();
    EXPECT_TRUE(waited) << "the second job went on while the first was committing";
    const int first_status = first.let_go();
    ASSERT_TRUE(WIFEXITED(first_status));
    EXPECT_EQ(WEXITSTATUS(first_status), 0);
    if (!ended) status = fixture::wait_for_child(second, commit_test::child_command({"commit", "second", right}));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(get(left) + " / " + get(right), "first 0 / second 0");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"L.wav", "R.wav"}));
}

// Eight jobs at a time write the same two targets, in two folders, half of them naming the targets
// in the other order: every round ends with both files from one job, and nothing left beside them.
TEST(SideBySide, EveryRoundEndsWithOneJobsWholeSet) {
    fixture::TempDir dir;
    fs::create_directory(dir / "sub");
    const std::string left = dir / "L.wav", right = dir / "sub/R.wav";
    for (int round = 0; round < 12; ++round) {
        std::vector<std::thread> jobs;
        int statuses[8] = {};
        for (int k = 0; k < 8; ++k) {
            jobs.emplace_back([&, k] {
                const std::string text = "job" + std::to_string(k);
                statuses[k] = k % 2 ? commit_test::run_child({"commit", text, left, right})
                                    : commit_test::run_child({"commit", text, right, left});
            });
        }
        for (auto& job : jobs) job.join();
        for (int status : statuses) EXPECT_EQ(status, 0);
        const std::string l = get(left), r = get(right);
        EXPECT_EQ(l.substr(0, l.find(' ')), r.substr(0, r.find(' '))) << "round " << round << ": " << l << " / " << r;
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"L.wav"});
        EXPECT_EQ(entries(dir / "sub"), std::vector<std::string>{"R.wav"});
    }
}

}  // namespace
