// Every way split, combine and convert can fail leaves each existing target byte for byte as it
// was and no temporary file behind, with result 0 and a message; a success is only ever an exact
// output. Faults are real: a folder or a foreign file at a target, a file-size limit, the commit
// layer's seam, and strace's injection of failing system calls into a job run in its own process.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "output_commit/fault_injection.h"
#include "child_wait.h"
#include "operation_support.h"

using namespace ops_test;

namespace {

enum class Job { split, combine, convert };

const char* name_of(Job kind) {
    switch (kind) {
        case Job::split:
            return "split";
        case Job::combine:
            return "combine";
        case Job::convert:
            return "convert";
    }
    return "";
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One job's files in a fresh folder: its inputs, and targets that already hold other bytes.
struct Scene {
    fixture::TempDir dir;
    Job kind;
    std::vector<std::string> inputs;
    std::vector<std::string> targets;

    Scene(Job which, long frames) : kind(which) {
        const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        switch (kind) {
            case Job::split:
                inputs = {dir.file("s.wav")};
                write_int_file(inputs[0], format, 48000, 2, frames, noise);
                targets = {dir.file("L.wav"), dir.file("R.wav")};
                break;
            case Job::combine:
                inputs = {dir.file("l.wav"), dir.file("r.wav")};
                write_int_file(inputs[0], format, 48000, 1, frames, noise);
                write_int_file(inputs[1], format, 48000, 1, frames / 2, noise);
                targets = {dir.file("LR.wav")};
                break;
            case Job::convert:
                inputs = {dir.file("a.wav"), dir.file("b.wav")};
                write_int_file(inputs[0], format, 48000, 2, frames, noise);
                write_int_file(inputs[1], SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 1, frames, noise);
                targets = {dir.file("A.wav"), dir.file("B.aif")};
                break;
        }
        for (std::size_t k = 0; k < targets.size(); ++k)
            write_bytes(targets[k], "an earlier file at target " + std::to_string(k));
    }

    // The job runner's arguments for this job.
    std::vector<std::string> runner_arguments() const {
        std::vector<std::string> arguments = {name_of(kind)};
        switch (kind) {
            case Job::split:
                arguments.push_back(inputs[0]);
                arguments.insert(arguments.end(), targets.begin(), targets.end());
                break;
            case Job::combine:
                arguments.push_back(targets[0]);
                arguments.insert(arguments.end(), inputs.begin(), inputs.end());
                break;
            case Job::convert:
                for (std::size_t k = 0; k < inputs.size(); ++k) {
                    arguments.push_back(inputs[k]);
                    arguments.push_back(targets[k]);
                }
                break;
        }
        return arguments;
    }
};

// Every entry under the folder with what it holds: a file's bytes, a link's target, "folder", "pipe".
using Snapshot = std::map<std::string, std::string>;

Snapshot take_snapshot(const fs::path& folder) {
    Snapshot entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "folder";
        else if (entry.is_fifo())
            entries[name] = "pipe";  // reading it would wait for a writer
        else
            entries[name] = read_bytes(entry.path().string());
    }
    return entries;
}

struct Outcome {
    int result = -1;
    std::string error;
};

// Runs the job in this process; adjust may change the context's settings first.
Outcome run_job(const Scene& s, const std::function<void(int)>& adjust = {}) {
    Context ctx;
    const std::vector<std::string> arguments = s.runner_arguments();
    for (const std::string& input : s.inputs) ctx.input(input);
    for (const std::string& target : s.targets) ctx.output(target);
    if (adjust) adjust(ctx.handle());
    Outcome o;
    o.result = s.kind == Job::split     ? dsp_sc_do_split(ctx.handle())
               : s.kind == Job::combine ? dsp_sc_do_combine(ctx.handle())
                                        : dsp_sc_do_convert(ctx.handle());
    o.error = ctx.error();
    return o;
}

// "<result><error text>" of a job run in a child process set up by prepare.
Outcome run_in_child(const std::function<void()>& prepare, const std::function<Outcome()>& run) {
    const std::string report = in_child([&] {
        prepare();
        const Outcome o = run();
        return std::to_string(o.result) + o.error;
    });
    if (report.empty()) return {};
    return {report[0] - '0', report.substr(1)};
}

constexpr uid_t kNobody = 65534;

// The text a failure must hold, which may name a file of the scene.
using ExpectedText = std::function<std::string(const Scene&)>;

ExpectedText says(const char* text) {
    return [text](const Scene&) { return std::string(text); };
}

struct FailureCase {
    const char* name;
    std::vector<Job> jobs;
    ExpectedText message;
    long frames;
    std::function<void(Scene&)> prepare;  // before the snapshot
    std::function<Outcome(Scene&)> run;
};

int channels_of_first_input(const Scene& s) { return read_sound(s.inputs[0]).info.channels; }

const std::vector<FailureCase>& failure_cases() {
    static const std::vector<FailureCase> kCases = {
        {"LastOutputIsAFolder",
         {Job::split, Job::combine, Job::convert},
         says("Could not open output file"),
         4800,
         [](Scene& s) {
             fs::remove(s.targets.back());
             fs::create_directory(s.targets.back());
         },
         [](Scene& s) { return run_job(s); }},
        {"ResamplerCannotBeCreated",
         {Job::split, Job::convert},
         says("Error creating libsoxr object"),
         200,
         [](Scene& s) { write_int_file(s.inputs[0], SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2147483647, 2, 200, noise); },
         [](Scene& s) {
             const int channels = s.kind == Job::split ? 1 : channels_of_first_input(s);
             return run_job(s, [&](int handle) { dsp_sc_adj_output_format(handle, 0, channels, 16, 48000, 0); });
         }},
        {"DiskFull",
         {Job::split, Job::combine, Job::convert},
         says("Could not write to output file"),
         96000,
         {},
         [](Scene& s) {
             const std::string report = in_child_with_file_limit(rlim_t{64} * 1024, [&] {
                 const Outcome o = run_job(s);
                 return std::to_string(o.result) + o.error;
             });
             return report.empty() ? Outcome{} : Outcome{report[0] - '0', report.substr(1)};
         }},
        {"LastRenameFails",
         {Job::split, Job::combine, Job::convert},
         [](const Scene& s) {
             return "Error: Could not complete output file \"" + s.targets.back() +
                    "\".\n[libsndfile]:System error : Input/output error.\n";
         },
         4800,
         {},
         [](Scene& s) {
             output_commit::testing::fail_call(output_commit::testing::Call::rename, static_cast<int>(s.targets.size()),
                                               EIO);
             const Outcome o = run_job(s);
             output_commit::testing::clear_faults();
             return o;
         }},
        {"ALinkedTargetAndAFailedRename",
         {Job::split, Job::convert},
         [](const Scene& s) {
             return "Error: Could not complete output file \"" + s.targets[1] +
                    "\".\n[libsndfile]:System error : Input/output error.\n";
         },
         4800,
         [](Scene& s) {
             fs::create_directory(s.dir.file("elsewhere"));
             const std::string real = s.dir.file("elsewhere/real.wav");
             fs::rename(s.targets[0], real);
             fs::create_symlink(real, s.targets[0]);
         },
         [](Scene& s) {
             output_commit::testing::fail_call(output_commit::testing::Call::rename, 2, EIO);
             const Outcome o = run_job(s);
             output_commit::testing::clear_faults();
             return o;
         }},
        {"DuplicateOutputs",
         {Job::split, Job::convert},
         says("named as two outputs"),
         4800,
         [](Scene& s) { s.targets[1] = s.targets[0]; },
         [](Scene& s) { return run_job(s); }},
        {"ReadOnlyTarget",
         {Job::split, Job::combine, Job::convert},
         says("Permission denied"),
         4800,
         [](Scene& s) {
             // A world-writable folder where every target but the last belongs to the user.
             fs::permissions(s.dir.path(), fs::perms::all | fs::perms::sticky_bit);
             for (std::size_t k = 0; k + 1 < s.targets.size(); ++k)
                 ASSERT_EQ(::chown(s.targets[k].c_str(), kNobody, kNobody), 0);
             ::chmod(s.targets.back().c_str(), 0644);
         },
         [](Scene& s) {
             return run_in_child(
                 [] {
                     ::setgroups(0, nullptr);
                     if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(1);
                 },
                 [&] { return run_job(s); });
         }},
    };
    return kCases;
}

struct TableEntry {
    const FailureCase* failure;
    Job kind;
};

std::vector<TableEntry> table() {
    std::vector<TableEntry> entries;
    for (const FailureCase& failure : failure_cases())
        for (Job kind : failure.jobs) entries.push_back({&failure, kind});
    return entries;
}

class FailedJob : public ::testing::TestWithParam<TableEntry> {};

TEST_P(FailedJob, LeavesEveryTargetAsItWasAndNoTemporaryFile) {
    const FailureCase& failure = *GetParam().failure;
    Scene s(GetParam().kind, failure.frames);
    if (failure.prepare) failure.prepare(s);
    const Snapshot before = take_snapshot(s.dir.path());
    const Outcome o = failure.run(s);
    EXPECT_EQ(o.result, 0) << o.error;
    EXPECT_NE(o.error.find(failure.message(s)), std::string::npos) << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedJob, ::testing::ValuesIn(table()),
                         [](const ::testing::TestParamInfo<TableEntry>& param_info) {
                             return std::string(param_info.param.failure->name) + "_" + name_of(param_info.param.kind);
                         });

// An output that cannot be opened fails the job before anything is written, with the operation's
// message and the system's reason for the last target.
struct OpenFailureCase {
    const char* name;
    std::function<void(Scene&)> prepare;  // makes the last target unopenable
    const char* reason;
};

const OpenFailureCase kOpenFailureCases[] = {
    {"Fifo",
     [](Scene& s) {
         fs::remove(s.targets.back());
         ASSERT_EQ(::mkfifo(s.targets.back().c_str(), 0600), 0);
     },
     "Not a regular file"},
    {"Device", [](Scene& s) { s.targets.back() = "/dev/null"; }, "Not a regular file"},
    {"MissingFolder", [](Scene& s) { s.targets.back() = s.dir.file("no/such/folder.wav"); },
     "No such file or directory"},
    {"Folder",
     [](Scene& s) {
         fs::remove(s.targets.back());
         fs::create_directory(s.targets.back());
     },
     "Is a directory"},
};

class UnopenableOutput : public ::testing::TestWithParam<std::tuple<OpenFailureCase, Job>> {};

TEST_P(UnopenableOutput, SaysWhyAndLeavesEveryTarget) {
    const auto& [failure, kind] = GetParam();
    Scene s(kind, 4800);
    failure.prepare(s);
    const Snapshot before = take_snapshot(s.dir.path());
    const Outcome o = run_job(s);
    EXPECT_EQ(o.result, 0);
    const std::string prefix = kind == Job::split ? "do_split(): " : kind == Job::combine ? "do_combine(): " : "";
    const std::string expected = prefix + "Could not open output file \"" + s.targets.back() +
                                 "\".\n[libsndfile]:" + failure.reason + (kind == Job::convert ? "\n" : "");
    EXPECT_NE(o.error.find(expected), std::string::npos) << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, UnopenableOutput,
                         ::testing::Combine(::testing::ValuesIn(kOpenFailureCases),
                                            ::testing::Values(Job::split, Job::combine, Job::convert)),
                         [](const ::testing::TestParamInfo<std::tuple<OpenFailureCase, Job>>& param_info) {
                             return std::string(std::get<0>(param_info.param).name) + "_" +
                                    name_of(std::get<1>(param_info.param));
                         });

// A target that is a symbolic link: the output goes to the file it names and the link stays.
TEST(OutputSafety, ALinkedTargetIsWrittenThrough) {
    Scene s(Job::split, 4800);
    const std::string real = s.dir.file("real.wav");
    fs::rename(s.targets[0], real);
    fs::create_symlink(real, s.targets[0]);
    const Outcome o = run_job(s);
    ASSERT_EQ(o.result, 1) << o.error;
    EXPECT_TRUE(fs::is_symlink(s.targets[0]));
    const Sound in = read_sound(s.inputs[0]), left = read_sound(real);
    ASSERT_EQ(left.frames(), in.frames());
    for (long f = 0; f < in.frames(); ++f) ASSERT_EQ(left.at(f, 0), in.at(f, 0)) << f;
}

// An input that shrinks after it was opened (another process truncates it) fails the job instead
// of ending it early as a success or padding it with silence.
class ShrinkingInput : public ::testing::TestWithParam<Job> {};

TEST_P(ShrinkingInput, FailsTheJobAndLeavesTheTargets) {
    Scene s(GetParam(), 48000);
    Snapshot before;
    const Outcome o = run_job(s, [&](int) {
        fs::resize_file(s.inputs[0], fs::file_size(s.inputs[0]) / 2);
        before = take_snapshot(s.dir.path());
    });
    EXPECT_EQ(o.result, 0);
    EXPECT_NE(o.error.find("Could not read input file \"" + s.inputs[0] + "\".\n[libsndfile]:The file ended after "),
              std::string::npos)
        << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Jobs, ShrinkingInput, ::testing::Values(Job::split, Job::combine, Job::convert),
                         [](const ::testing::TestParamInfo<Job>& param_info) {
                             return std::string(name_of(param_info.param));
                         });

// An input already cut short when it is opened (its data chunk declares 72,000 frames, the file
// ends before them) is refused before anything is written, with the text of the shrink check:
// split would write short outputs, combine would pad the missing frames with silence. The check's
// boundary: one frame short, and one byte short of the last frame.
struct CutShort {
    const char* name;
    long frames_cut;  // whole frames cut from the end of the file
    long bytes_cut;   // and then bytes
    long frames_left;
};

const CutShort kCutShortCases[] = {
    {"ManyFrames", 72000 - 49992, 0, 49992},
    {"OneFrame", 1, 0, 71999},
    {"OneByte", 0, 1, 71999},
};

void PrintTo(const CutShort& cut, std::ostream* os) { *os << cut.name; }

class CutShortInput : public ::testing::TestWithParam<std::tuple<Job, CutShort>> {};

TEST_P(CutShortInput, IsRefusedAndLeavesTheTargets) {
    const auto& [kind, cut] = GetParam();
    Scene s(kind, 72000);
    const long frame_bytes = 2L * channels_of_first_input(s);
    fs::resize_file(s.inputs[0], fs::file_size(s.inputs[0]) -
                                     static_cast<std::uintmax_t>(cut.frames_cut * frame_bytes + cut.bytes_cut));
    ASSERT_EQ(read_sound(s.inputs[0]).frames(), cut.frames_left) << "libsndfile reads what the file holds";
    const Snapshot before = take_snapshot(s.dir.path());
    const Outcome o = run_job(s);
    EXPECT_EQ(o.result, 0);
    const std::string prefix = s.kind == Job::split ? "do_split(): " : s.kind == Job::combine ? "do_combine(): " : "";
    EXPECT_NE(
        o.error.find(prefix + "Could not read input file \"" + s.inputs[0] + "\".\n[libsndfile]:The file ended after " +
                     std::to_string(cut.frames_left) + " of its 72000 frames.\n"),
        std::string::npos)
        << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Jobs, CutShortInput,
                         ::testing::Combine(::testing::Values(Job::split, Job::combine, Job::convert),
                                            ::testing::ValuesIn(kCutShortCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Job, CutShort>>& param_info) {
                             return std::string(name_of(std::get<0>(param_info.param))) + "_" +
                                    std::get<1>(param_info.param).name;
                         });

// libsndfile keeps a Sound Designer 2 file's resource fork in a second file, which would stay
// behind under the temporary name: such outputs are refused before anything is written.
TEST(OutputSafety, SoundDesigner2OutputsAreRefused) {
    Scene s(Job::split, 4800);
    s.targets = {s.dir.file("L.sd2"), s.dir.file("R.sd2")};
    const Snapshot before = take_snapshot(s.dir.path());
    const Outcome o = run_job(s);
    EXPECT_EQ(o.result, 0);
    EXPECT_NE(o.error.find("do_split(): Could not open output file \"" + s.targets[0] +
                           "\".\n[libsndfile]:Sound Designer 2 files cannot be written."),
              std::string::npos)
        << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

// ---- system calls that fail, injected by strace into a job run in its own process ------------

struct SyscallCase {
    Job kind;
    const char* syscall;
    bool on_input;  // count only the calls on the first input (strace -P)
};

struct RunnerResult {
    bool succeeded = false;  // the runner's exit status
    bool injected = false;
    std::string text;
};

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string strace_log_of(const Scene& s) {
    return s.dir.path().parent_path().string() + "/" + s.dir.path().filename().string() + ".strace";
}

RunnerResult run_runner(const Scene& s, const std::string& strace_options) {
    const std::string log = strace_log_of(s);
    const std::string output = log + ".out";
    // LeakSanitizer cannot stop the world under ptrace, so the traced runner goes without it.
    std::string command = strace_options.empty() ? std::string()
                                                 : "strace -f -qq -E LSAN_OPTIONS=detect_leaks=0 -o " +
                                                       shell_quoted(log) + " " + strace_options + " ";
    command += shell_quoted(JOB_RUNNER);
    for (const std::string& argument : s.runner_arguments()) command += " " + shell_quoted(argument);
    command += " >" + shell_quoted(output) + " 2>&1";
    RunnerResult r;
    r.succeeded = fixture::run_command(command) == 0;
    r.text = read_bytes(output);
    r.injected = read_bytes(log).find("INJECTED") != std::string::npos;
    fs::remove(log);
    fs::remove(output);
    return r;
}

std::string trace_selection(const SyscallCase& param, const Scene& s) {
    std::string options = std::string("-e trace=") + param.syscall;
    if (param.on_input) options += " -P " + shell_quoted(s.inputs[0]);
    return options;
}

// The numbers of the job's calls of the kind that make a step of their own: each call the program
// makes (not the loader before it starts) whose call stack differs from every earlier one's. A
// later call from the same place (the next block's write, the same seek again) goes through the same
// code as the one already failed. Empty when strace cannot show call stacks.
std::vector<int> distinct_steps(const Scene& s, const SyscallCase& param, int& calls) {
    const std::string log = strace_log_of(s);
    std::string command = "strace -f -qq -k -E LSAN_OPTIONS=detect_leaks=0 -o " + shell_quoted(log) + " " +
                          trace_selection(param, s) + " " + shell_quoted(JOB_RUNNER);
    for (const std::string& argument : s.runner_arguments()) command += " " + shell_quoted(argument);
    std::vector<int> steps;
    calls = 0;
    if (fixture::run_command(command + " >/dev/null 2>&1") != 0) return steps;
    std::istringstream lines(read_bytes(log));
    fs::remove(log);
    const std::regex call(std::string(R"(^\d+ +)") + param.syscall + R"(\()");
    const std::regex address(R"( \[0x[0-9a-f]+\]$)");
    std::set<std::string> seen;
    std::string stack;
    const auto end_of_call = [&] {
        if (calls > 0 && stack.find("(main+") != std::string::npos && seen.insert(stack).second) steps.push_back(calls);
        stack.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, call)) {
            end_of_call();
            ++calls;
        } else if (line.starts_with(" > ")) {
            stack += std::regex_replace(line, address, "") + "\n";
        }
    }
    end_of_call();
    if (steps.empty()) calls = 0;
    return steps;
}

class FailingSyscall : public ::testing::TestWithParam<SyscallCase> {};

// Each step of the kind (a call from a place in the job no earlier call came from) fails in turn;
// then a run where the job makes no more of them.
TEST_P(FailingSyscall, EndsInAnExactOutputOrInNoChange) {
    if (fixture::run_command("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const SyscallCase param = GetParam();
    Scene s(param.kind, 4800);
    std::vector<std::string> earlier;
    for (const std::string& target : s.targets) earlier.push_back(read_bytes(target));

    // The steps, traced from the targets as they are; then the exact outputs, from a run without faults.
    int calls = 0;
    std::vector<int> steps = distinct_steps(s, param, calls);
    const RunnerResult clean = run_runner(s, "");
    ASSERT_TRUE(clean.succeeded) << clean.text;
    std::vector<std::string> exact;
    for (std::size_t k = 0; k < s.targets.size(); ++k) {
        exact.push_back(read_bytes(s.targets[k]));
        write_bytes(s.targets[k], earlier[k]);
    }
    const Snapshot before = take_snapshot(s.dir.path());

    // The targets afterwards: as they were, or every one exact; never anything between.
    const auto state = [&] {
        if (take_snapshot(s.dir.path()) == before) return std::string("unchanged");
        for (std::size_t k = 0; k < s.targets.size(); ++k)
            if (read_bytes(s.targets[k]) != exact[k])
                return "target " + std::to_string(k) + " neither as it was nor exact";
        for (std::size_t k = 0; k < s.targets.size(); ++k) write_bytes(s.targets[k], earlier[k]);
        return take_snapshot(s.dir.path()) == before ? std::string("exact") : std::string("a file left beside");
    };
    if (steps.empty()) {  // every call in turn, up to the first run without one
        for (int nth = 1; nth < 400; ++nth) steps.push_back(nth);
    } else {
        steps.push_back(calls + 1);
    }
    int failures = 0;
    for (const int nth : steps) {
        const std::string options =
            trace_selection(param, s) + " -e inject=" + param.syscall + ":error=EIO:when=" + std::to_string(nth);
        const RunnerResult r = run_runner(s, options);
        const std::string after = state();
        if (!r.injected) {
            EXPECT_TRUE(r.succeeded) << r.text;
            EXPECT_EQ(after, "exact");
            EXPECT_GT(nth, calls) << "call " << nth << " of " << calls << " was not made";
            break;
        }
        // A run that reports its result (the loader and the sanitizer can fail before it does).
        const std::string report = r.text.substr(0, 1);
        if (report == "1") {
            EXPECT_EQ(after, "exact") << "call " << nth << ": " << r.text;
        } else if (report == "0") {
            ++failures;
            EXPECT_EQ(after, "unchanged") << "call " << nth << ": " << r.text;
            EXPECT_GT(r.text.size(), 3u) << "call " << nth << ": a failure says why";
        } else {
            EXPECT_TRUE(after == "unchanged" || after == "exact") << "call " << nth << ": " << after << r.text;
        }
    }
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Injected, FailingSyscall,
    ::testing::Values(SyscallCase{Job::split, "read", true}, SyscallCase{Job::split, "write", false},
                      SyscallCase{Job::split, "lseek", false}, SyscallCase{Job::split, "close", false},
                      SyscallCase{Job::combine, "read", true}, SyscallCase{Job::combine, "write", false},
                      SyscallCase{Job::combine, "lseek", false}, SyscallCase{Job::combine, "close", false},
                      SyscallCase{Job::convert, "read", true}, SyscallCase{Job::convert, "write", false},
                      SyscallCase{Job::convert, "lseek", false}, SyscallCase{Job::convert, "close", false}),
    [](const ::testing::TestParamInfo<SyscallCase>& param_info) {
        return std::string(name_of(param_info.param.kind)) + "_" + param_info.param.syscall +
               (param_info.param.on_input ? "_of_the_input" : "");
    });

}  // namespace
