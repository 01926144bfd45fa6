// A job under an address-space limit (ulimit -v), from the least limit the job runner starts under
// up to where the job has all the threads and buffers it wants: it ends in exact outputs, or in a
// clean failure that says why and leaves every target as it was and no temporary file; never in a
// signal. Such limits make thread starts and allocations fail at every step of a job. The job runs
// at every limit where its outcome changes (found by halving the steps between a coarse grid's
// neighbours whose outcomes differ) and at the grid itself. The job runs in the job runner, which
// is built without sanitizers: their shadow memory needs far more address space than any limit here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "child_wait.h"
#include "operation_support.h"

using namespace ops_test;

namespace {

constexpr rlim_t kMebibyte = rlim_t{1} << 20;

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every file in the folder with its bytes.
std::map<std::string, std::string> take_snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = read_bytes(entry.path().string());
    return files;
}

struct ChildResult {
    int exit_code = -1;  // -1 when a signal ended it
    int signal = 0;
    std::string text;
};

// Runs the job runner with `arguments` under an address-space limit of `limit` bytes.
ChildResult run_limited(rlim_t limit, const std::vector<std::string>& arguments, const std::string& log) {
    std::vector<std::string> words = {JOB_RUNNER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_AS, &rl);
        ::execv(argv[0], argv.data());
        ::_exit(126);
    }
    ::close(out);
    std::string command = "job runner";
    for (const std::string& argument : arguments) command += " " + argument;
    const int status = fixture::wait_for_child(
        child, command + " under an address-space limit of " + std::to_string(limit) + " bytes");
    ChildResult result;
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.text = read_bytes(log);
    fs::remove(log);
    return result;
}

bool starts_under(rlim_t mib, const std::string& log) {
    return run_limited(mib * kMebibyte, {"usage"}, log).exit_code == 2;
}

// The least limit, in whole mebibytes, under which the runner starts at all (it then refuses an
// empty command line with exit code 2); 0 when none up to 256 MiB. The same for every job, so
// found once, by halving.
rlim_t least_limit_mib() {
    static const rlim_t kLeast = [] {
        fixture::TempDir logs;
        const std::string log = logs.file("start.txt");
        rlim_t fails = 4, starts = 256;
        if (starts_under(fails, log)) return fails;
        if (!starts_under(starts, log)) return rlim_t{0};
        while (starts - fails > 1) {
            const rlim_t middle = (fails + starts) / 2;
            (starts_under(middle, log) ? starts : fails) = middle;
        }
        return starts;
    }();
    return kLeast;
}

struct JobCase {
    const char* name;
    std::string operation;  // the runner's first argument
    // Makes the inputs in the folder; returns the runner's file arguments.
    std::function<std::vector<std::string>(const fixture::TempDir&)> files;
};

constexpr int kFormat24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
constexpr long kFrames = 2 * 48000 + 1234;  // two one-second blocks and a part of one

std::vector<std::string> stereo_to(const fixture::TempDir& dir, const std::vector<std::string>& targets) {
    write_int_file(dir.file("s.wav"), kFormat24, 48000, 2, kFrames, noise);
    std::vector<std::string> files = {dir.file("s.wav")};
    for (const std::string& target : targets) files.push_back(dir.file(target));
    return files;
}

const std::vector<JobCase>& job_cases() {
    static const std::vector<JobCase> kCases = {
        {"convert_resampled", "convert@44100", [](const auto& dir) { return stereo_to(dir, {"A.wav"}); }},
        {"convert_resampled_six_channels", "convert@48000",
         [](const fixture::TempDir& dir) {
             write_int_file(dir.file("m.wav"), kFormat24, 44100, 6, kFrames, noise);
             return std::vector<std::string>{dir.file("m.wav"), dir.file("M.wav")};
         }},
        {"convert", "convert", [](const auto& dir) { return stereo_to(dir, {"A.flac"}); }},
        {"split_resampled", "split@44100",
         [](const auto& dir) {
             return stereo_to(dir, {"L.wav", "R.wav"});
         }},
        {"split", "split",
         [](const auto& dir) {
             return stereo_to(dir, {"L.wav", "R.wav"});
         }},
        {"combine", "combine",
         [](const fixture::TempDir& dir) {
             write_int_file(dir.file("l.wav"), kFormat24, 48000, 1, kFrames, noise);
             write_int_file(dir.file("r.wav"), kFormat24, 48000, 1, kFrames / 2,
                            [](long f, int) { return noise(f, 1); });
             return std::vector<std::string>{dir.file("LR.wav"), dir.file("l.wav"), dir.file("r.wav")};
         }},
    };
    return kCases;
}

void PrintTo(const JobCase& job, std::ostream* os) { *os << job.name; }

bool is_input(const std::string& name) {
    return name == "s.wav" || name == "m.wav" || name == "l.wav" || name == "r.wav";
}

// The error text without the header lines convert writes on every call.
std::string reason_in(const std::string& text) {
    std::string reason = text.substr(std::min(text.find('\n'), text.size()));  // after the result line
    const std::string header = "\ndo_convert():\n";
    for (std::size_t at; (at = reason.find(header)) != std::string::npos;) reason.erase(at, header.size());
    reason.erase(0, reason.find_first_not_of(" \n"));
    return reason;
}

class AddressSpaceLimit : public ::testing::TestWithParam<JobCase> {};

TEST_P(AddressSpaceLimit, EndsInExactOutputsOrAFailureThatSaysWhy) {
    const JobCase& job = GetParam();
    fixture::TempDir dir, logs;
    std::vector<std::string> arguments = {job.operation};
    for (const std::string& file : job.files(dir)) arguments.push_back(file);
    const std::string log = logs.file("runner.txt");

    // The exact outputs, from a run without a limit, then earlier files at the targets.
    const ChildResult clean = run_limited(RLIM_INFINITY, arguments, log);
    ASSERT_EQ(clean.exit_code, 0) << clean.text;
    const auto exact = take_snapshot(dir.path());
    const auto put_earlier_files = [&] {
        for (const auto& [name, bytes] : exact)
            if (!is_input(name)) std::ofstream(dir.file(name), std::ios::binary) << "an earlier file at " << name;
    };
    put_earlier_files();
    const auto before = take_snapshot(dir.path());

    const rlim_t least = least_limit_mib();
    ASSERT_GT(least, 0u) << "the job runner does not start under any limit up to 256 MiB";
    // Each run is checked as it ends; its outcome (a success, or the failure's reason) decides
    // where the next runs go.
    std::map<rlim_t, std::string> outcomes;  // by limit in MiB
    int failures = 0, successes = 0;
    const auto run_at = [&](rlim_t mib) {
        if (outcomes.contains(mib)) return;
        const std::string at = std::to_string(mib) + " MiB";
        const ChildResult r = run_limited(mib * kMebibyte, arguments, log);
        const auto after = take_snapshot(dir.path());
        if (r.signal != 0) {
            ADD_FAILURE() << at << ": ended by signal " << r.signal << "\n" << r.text;
            outcomes[mib] = "signal " + std::to_string(r.signal);
        } else if (r.exit_code == 0) {
            ++successes;
            EXPECT_EQ(r.text.substr(0, 2), "11") << at << ": " << r.text;
            EXPECT_TRUE(after == exact) << at << ": a success whose outputs are not exact";
            put_earlier_files();
            outcomes[mib] = "exact outputs";
        } else {
            ++failures;
            EXPECT_EQ(r.exit_code, 1) << at << ": " << r.text;
            EXPECT_EQ(r.text.substr(0, 1), "0") << at << ": " << r.text;
            EXPECT_FALSE(reason_in(r.text).empty()) << at << ": a failure that does not say why: " << r.text;
            EXPECT_TRUE(after == before) << at << ": a failure that changed a target or left a file: " << r.text;
            outcomes[mib] = "failed: " + reason_in(r.text);
        }
        EXPECT_EQ(take_snapshot(dir.path()), before) << at;
    };
    // A grid from where the job's first allocations fail up to room for a thread stack (8 MiB) per
    // channel worker, the reader and several blocks: finer where the job starts its threads.
    for (rlim_t mib = least; mib <= least + 96; mib += mib < least + 32 ? 4 : 8) run_at(mib);
    // Then between every two neighbours whose outcomes differ, halving until they are a mebibyte apart.
    for (bool halved = true; halved && !HasFailure();) {
        halved = false;
        for (auto low = outcomes.begin(), high = std::next(low); high != outcomes.end(); low = high++) {
            if (high->first - low->first > 1 && high->second != low->second) {
                run_at((low->first + high->first) / 2);
                halved = true;
                break;
            }
        }
    }
    // The table reaches from where the job cannot run to where it runs with all it wants.
    EXPECT_GT(successes, 0);
    std::cout << job.name << ": " << outcomes.size() << " limits from " << least << " MiB, " << failures
              << " failures, " << successes << " exact successes; the outcome changes at";
    for (auto low = outcomes.begin(), high = std::next(low); high != outcomes.end(); low = high++)
        if (high->second != low->second) std::cout << " " << high->first << " MiB (" << high->second << ")";
    std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Jobs, AddressSpaceLimit, ::testing::ValuesIn(job_cases()),
                         [](const ::testing::TestParamInfo<JobCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
