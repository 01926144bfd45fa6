// A split's two outputs across a crash, a signal, a second fault and other jobs at once, run in the
// job runner under strace: killed at each rename of its commit, each target holds its old file or its
// new one and the next job naming them makes the set whole; every output is synced before its
// rename and its folder after; SIGINT, SIGTERM and SIGHUP mid-job leave no temporary file; eight
// splits at once to the same targets always leave one job's whole set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "output_commit/fault_injection.h"
#include "child_wait.h"
#include "operation_support.h"

using namespace ops_test;

namespace {

namespace faults = output_commit::testing;

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(missing)";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool strace_available() { return fixture::run_command("strace -V >/dev/null 2>&1") == 0; }

// A split of a stereo input whose two channels carry signals of their own (and of this job's own,
// by seed) into L.wav and R.wav, which already hold other files.
struct SplitScene {
    fixture::TempDir dir;
    std::string input = dir.file("s.wav"), left = dir.file("L.wav"), right = dir.file("R.wav");
    std::string old_left = "the earlier L.wav", old_right = "the earlier R.wav";

    explicit SplitScene(long frames, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, int seed = 0) {
        write_int_file(input, format, 48000, 2, frames, [seed](long f, int c) { return noise(f + 7919L * seed, c); });
        restore();
    }
    void restore() const {
        write_bytes(left, old_left);
        write_bytes(right, old_right);
    }
    std::vector<std::string> plain_entries() const { return {"L.wav", "R.wav", "s.wav"}; }
};

// Runs the job runner's split, under strace with `options` when given; its exit status.
int run_split(const SplitScene& s, const std::string& options, const std::string& log, const std::string& left = "",
              const std::string& right = "") {
    std::string command;
    if (!options.empty())
        command = "strace -f -qq -E LSAN_OPTIONS=detect_leaks=0 -o " + quoted(log) + " " + options + " ";
    command += quoted(JOB_RUNNER) + " split " + quoted(s.input) + " " + quoted(left.empty() ? s.left : left) + " " +
               quoted(right.empty() ? s.right : right) + " >/dev/null 2>&1";
    return fixture::run_command(command);
}

int recover(const std::vector<std::string>& targets) {
    std::string command = quoted(COMMIT_CHILD) + " recover";
    for (const auto& target : targets) command += " " + quoted(target);
    return fixture::run_command(command + " >/dev/null 2>&1");
}

std::vector<std::string> entries_of(const fixture::TempDir& dir) { return dir.entries(); }

// ---- killed at each step ------------------------------------------------------------------------

struct KillCase {
    const char* syscall;
    bool links_refused;
};

class KilledSplit : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledSplit, LeavesEachTargetOldOrNewAndTheNextJobMakesTheSetWhole) {
    if (!strace_available()) GTEST_SKIP() << "strace is not installed";
    const KillCase c = GetParam();
    SplitScene s(4800);
    const std::string log = s.dir.path().string() + ".strace";
    ASSERT_EQ(run_split(s, "", log), 0);
    const std::string new_left = read_bytes(s.left), new_right = read_bytes(s.right);
    int kills = 0;
    for (int nth = 1; nth < 60; ++nth) {
        SCOPED_TRACE(std::string(c.syscall) + " " + std::to_string(nth));
        s.restore();
        std::string options = std::string("-e trace=") + c.syscall + ",linkat -e inject=" + c.syscall +
                              ":signal=SIGKILL:when=" + std::to_string(nth);
        if (c.links_refused) options += " -e inject=linkat:error=EPERM";
        const int status = run_split(s, options, log);
        if (read_bytes(log).find("+++ killed by SIGKILL") == std::string::npos) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(read_bytes(s.left) == new_left && read_bytes(s.right) == new_right);
            break;
        }
        ++kills;
        const std::string left = read_bytes(s.left), right = read_bytes(s.right);
        EXPECT_TRUE(left == s.old_left || left == new_left) << "L.wav is neither old nor new";
        EXPECT_TRUE(right == s.old_right || right == new_right) << "R.wav is neither old nor new";
        ASSERT_EQ(recover({s.left, s.right}), 0);
        const bool all_old = read_bytes(s.left) == s.old_left && read_bytes(s.right) == s.old_right;
        const bool all_new = read_bytes(s.left) == new_left && read_bytes(s.right) == new_right;
        EXPECT_TRUE(all_old || all_new) << "a mixed set";
        EXPECT_EQ(entries_of(s.dir), s.plain_entries());
    }
    fs::remove(log);
    EXPECT_GT(kills, 0);
}

// The commit layer's own tests kill a set at each of its steps (links, syncs, removals); a split
// adds which files go into one set, and so is killed at each rename of its set.
INSTANTIATE_TEST_SUITE_P(Steps, KilledSplit, ::testing::Values(KillCase{"renameat", false}, KillCase{"renameat", true}),
                         [](const ::testing::TestParamInfo<KillCase>& param_info) {
                             return std::string(param_info.param.syscall) +
                                    (param_info.param.links_refused ? "_without_links" : "");
                         });

// ---- the order of syncs and renames -------------------------------------------------------------

// Outputs above the write-back step (8 MiB each): the write-back starts while they are written, each
// is synced once, before its rename, and the folder after the last rename.
TEST(SyncOrder, EveryOutputIsSyncedBeforeItsRenameAndTheFolderAfter) {
    if (!strace_available()) GTEST_SKIP() << "strace is not installed";
    SplitScene s(1);
    // 65 seconds of 24-bit noise, a different generator on each channel.
    ASSERT_EQ(run("sox -n -r 48000 -b 24 -c 2 " + ops_test::quoted(s.input) + " synth 65 whitenoise pinknoise"), 0);
    const std::string log = s.dir.path().string() + ".strace";
    ASSERT_EQ(run_split(s, "-y -e trace=fdatasync,fsync,renameat,renameat2,rename,sync_file_range", log), 0);
    std::istringstream lines(read_bytes(log));
    fs::remove(log);
    fs::remove(s.input);
    const std::regex call(R"re(^\d+ +(\w+)\((\d+)<([^>]*)>(?:, "([^"]*)", \d+<[^>]*>, "([^"]*)")?.*= 0$)re");
    const std::string folder = s.dir.path().string();
    std::map<std::string, int> syncs, writebacks;
    std::vector<std::string> renamed;
    bool folder_synced_after = false;
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, call)) continue;
        const std::string name = m[1], path = m[3];
        const std::string file = path.substr(path.rfind('/') + 1);
        if (name == "sync_file_range") {
            EXPECT_EQ(syncs[file], 0) << "write-back started after the sync of " << file;
            ++writebacks[file];
        } else if (name == "fdatasync") {
            ++syncs[file];
        } else if (name == "fsync" && path == folder) {
            folder_synced_after = renamed.size() == 2;
        } else if (name == "renameat") {
            EXPECT_EQ(path, folder);
            const std::string from = m[4];
            EXPECT_EQ(syncs[from], 1) << from << " renamed without one sync before";
            EXPECT_GT(writebacks[from], 0) << "no write-back started for " << from;
            renamed.push_back(m[5]);
        }
    }
    EXPECT_EQ(renamed, (std::vector<std::string>{"L.wav", "R.wav"}));
    EXPECT_TRUE(folder_synced_after);
}

// ---- a signal mid-job ---------------------------------------------------------------------------

class SignalledSplit : public ::testing::TestWithParam<const char*> {};

// The signal comes as the job writes its outputs (strace delivers it at the second write call).
TEST_P(SignalledSplit, LeavesNoTemporaryAndTheTargetsAsTheyWere) {
    if (!strace_available()) GTEST_SKIP() << "strace is not installed";
    SplitScene s(48000);
    const std::string log = s.dir.path().string() + ".strace";
    const std::string signal = GetParam();
    run_split(s, "-e trace=write -e inject=write:signal=" + signal + ":when=2", log);
    EXPECT_NE(read_bytes(log).find("+++ killed by " + signal), std::string::npos) << read_bytes(log);
    fs::remove(log);
    EXPECT_EQ(entries_of(s.dir), s.plain_entries());
    EXPECT_EQ(read_bytes(s.left), s.old_left);
    EXPECT_EQ(read_bytes(s.right), s.old_right);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledSplit, ::testing::Values("SIGINT", "SIGTERM", "SIGHUP"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                             return std::string(param_info.param);
                         });

// ---- a second fault while undoing the first -----------------------------------------------------

struct SecondFaultCase {
    const char* name;
    bool links_refused;
    bool old_files;  // the targets existed before the split
};

class SecondFault : public ::testing::TestWithParam<SecondFaultCase> {};

// R.wav's rename fails, then so does the undo of L.wav's (putting the old L.wav back, or removing
// the new one): the split fails, says where the old L.wav is kept or that the new one is left in
// place and is not a finished output, and the next job in the folder puts both back.
TEST_P(SecondFault, WhatIsLeftIsNamedAndTheNextJobPutsTheSetBack) {
    const SecondFaultCase& c = GetParam();
    SplitScene s(4800);
    if (!c.old_files) {
        fs::remove(s.left);
        fs::remove(s.right);
    }
    Context ctx;
    ASSERT_EQ(ctx.input(s.input), 1);
    ctx.output(s.left);
    ctx.output(s.right);
    if (c.links_refused) faults::fail_call(faults::Call::link, 1, EPERM, 100);
    // R.wav's rename, after the two copies' own where links are refused.
    faults::fail_call(faults::Call::rename, c.links_refused ? 4 : 2, EIO, 2);
    if (!c.old_files) faults::fail_call(faults::Call::unlink, 1, EIO);
    const int result = dsp_sc_do_split(ctx.handle());
    faults::clear_faults();
    EXPECT_EQ(result, 0);
    std::string left_as = "\"" + s.left + "\" is left in place and is not a finished output";
    if (c.old_files) {
        std::string backup;
        for (const auto& name : entries_of(s.dir))
            if (name.starts_with(".L.wav.") && name.ends_with(".keep")) backup = s.dir.file(name);
        ASSERT_FALSE(backup.empty());
        EXPECT_EQ(read_bytes(backup), s.old_left);
        left_as = "the old file is kept as \"" + backup + "\"";
    }
    EXPECT_NE(ctx.error().find("Could not complete output file \"" + s.right +
                               "\".\n[libsndfile]:System error : " + std::strerror(EIO) + "; " + left_as + "."),
              std::string::npos)
        << ctx.error();
    EXPECT_EQ(recover({s.dir.file("another.wav")}), 0);
    if (c.old_files) {
        EXPECT_EQ(read_bytes(s.left), s.old_left);
        EXPECT_EQ(read_bytes(s.right), s.old_right);
        EXPECT_EQ(entries_of(s.dir), s.plain_entries());
    } else {
        EXPECT_EQ(entries_of(s.dir), std::vector<std::string>{"s.wav"});
    }
}

INSTANTIATE_TEST_SUITE_P(Backups, SecondFault,
                         ::testing::Values(SecondFaultCase{"Linked", false, true},
                                           SecondFaultCase{"Copied", true, true},
                                           SecondFaultCase{"NewOutputs", false, false}),
                         [](const ::testing::TestParamInfo<SecondFaultCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// ---- jobs at once -------------------------------------------------------------------------------

TEST(SplitsAtOnce, EveryRoundLeavesOneJobsWholeSet) {
    constexpr int kJobs = 8;
    std::vector<std::unique_ptr<SplitScene>> scenes;
    std::vector<std::pair<std::string, std::string>> exact;
    for (int k = 0; k < kJobs; ++k) {
        scenes.push_back(std::make_unique<SplitScene>(4800, SF_FORMAT_WAV | SF_FORMAT_PCM_16, k + 1));
        ASSERT_EQ(run_split(*scenes.back(), "", ""), 0);
        exact.emplace_back(read_bytes(scenes.back()->left), read_bytes(scenes.back()->right));
    }
    fixture::TempDir shared;
    const std::string left = shared.file("L.wav"), right = shared.file("R.wav");
    for (int round = 0; round < 10; ++round) {
        std::vector<std::thread> running;
        int statuses[kJobs] = {};
        for (int k = 0; k < kJobs; ++k)
            running.emplace_back(
                [&, k] { statuses[k] = run_split(*scenes[static_cast<std::size_t>(k)], "", "", left, right); });
        for (auto& job : running) job.join();
        for (int status : statuses) EXPECT_EQ(status, 0);
        const auto found = std::find(exact.begin(), exact.end(), std::pair{read_bytes(left), read_bytes(right)});
        EXPECT_NE(found, exact.end()) << "round " << round << ": L.wav and R.wav are not one job's set";
        EXPECT_EQ(shared.entries(), (std::vector<std::string>{"L.wav", "R.wav"}));
    }
}

}  // namespace
