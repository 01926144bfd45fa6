// Every way split, combine and convert can fail leaves each existing target byte for byte as it
// was and no temporary file behind, with result 0 and a message; a success is only ever an exact
// output. Faults are real: a folder or a foreign file at a target, a file-size limit, the commit
// layer's seam, and strace's injection of failing system calls into a job run in its own process.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "output_commit/fault_injection.h"
#include "operation_support.h"

using namespace ops_test;

namespace {

enum class job { split, combine, convert };

const char* name_of(job kind) {
    switch (kind) {
        case job::split:
            return "split";
        case job::combine:
            return "combine";
        case job::convert:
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
struct scene {
    fixture::TempDir dir;
    job kind;
    std::vector<std::string> inputs;
    std::vector<std::string> targets;

    scene(job which, long frames) : kind(which) {
        const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        switch (kind) {
            case job::split:
                inputs = {dir.file("s.wav")};
                write_int_file(inputs[0], format, 48000, 2, frames, noise);
                targets = {dir.file("L.wav"), dir.file("R.wav")};
                break;
            case job::combine:
                inputs = {dir.file("l.wav"), dir.file("r.wav")};
                write_int_file(inputs[0], format, 48000, 1, frames, noise);
                write_int_file(inputs[1], format, 48000, 1, frames / 2, noise);
                targets = {dir.file("LR.wav")};
                break;
            case job::convert:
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
            case job::split:
                arguments.push_back(inputs[0]);
                arguments.insert(arguments.end(), targets.begin(), targets.end());
                break;
            case job::combine:
                arguments.push_back(targets[0]);
                arguments.insert(arguments.end(), inputs.begin(), inputs.end());
                break;
            case job::convert:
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
using snapshot = std::map<std::string, std::string>;

snapshot take_snapshot(const fs::path& folder) {
    snapshot entries;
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

struct outcome {
    int result = -1;
    std::string error;
};

// Runs the job in this process; adjust may change the context's settings first.
outcome run_job(const scene& s, const std::function<void(int)>& adjust = {}) {
    context ctx;
    const std::vector<std::string> arguments = s.runner_arguments();
    for (const std::string& input : s.inputs) ctx.input(input);
    for (const std::string& target : s.targets) ctx.output(target);
    if (adjust) adjust(ctx.handle);
    outcome o;
    o.result = s.kind == job::split     ? dsp_sc_do_split(ctx.handle)
               : s.kind == job::combine ? dsp_sc_do_combine(ctx.handle)
                                        : dsp_sc_do_convert(ctx.handle);
    o.error = ctx.error();
    return o;
}

// "<result><error text>" of a job run in a child process set up by prepare.
outcome run_in_child(const std::function<void()>& prepare, const std::function<outcome()>& run) {
    const std::string report = in_child([&] {
        prepare();
        const outcome o = run();
        return std::to_string(o.result) + o.error;
    });
    if (report.empty()) return {};
    return {report[0] - '0', report.substr(1)};
}

constexpr uid_t nobody = 65534;

// The text a failure must hold, which may name a file of the scene.
using expected_text = std::function<std::string(const scene&)>;

expected_text says(const char* text) {
    return [text](const scene&) { return std::string(text); };
}

struct failure_case {
    const char* name;
    std::vector<job> jobs;
    expected_text message;
    long frames;
    std::function<void(scene&)> prepare;  // before the snapshot
    std::function<outcome(scene&)> run;
};

int channels_of_first_input(const scene& s) { return read_sound(s.inputs[0]).info.channels; }

const std::vector<failure_case>& failure_cases() {
    static const std::vector<failure_case> cases = {
        {"LastOutputIsAFolder",
         {job::split, job::combine, job::convert},
         says("Could not open output file"),
         4800,
         [](scene& s) {
             fs::remove(s.targets.back());
             fs::create_directory(s.targets.back());
         },
         [](scene& s) { return run_job(s); }},
        {"ResamplerCannotBeCreated",
         {job::split, job::convert},
         says("Error creating libsoxr object"),
         200,
         [](scene& s) { write_int_file(s.inputs[0], SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2147483647, 2, 200, noise); },
         [](scene& s) {
             const int channels = s.kind == job::split ? 1 : channels_of_first_input(s);
             return run_job(s, [&](int handle) { dsp_sc_adj_output_format(handle, 0, channels, 16, 48000, 0); });
         }},
        {"DiskFull",
         {job::split, job::combine, job::convert},
         says("Could not write to output file"),
         96000,
         {},
         [](scene& s) {
             const std::string report = in_child_with_file_limit(64 * 1024, [&] {
                 const outcome o = run_job(s);
                 return std::to_string(o.result) + o.error;
             });
             return report.empty() ? outcome{} : outcome{report[0] - '0', report.substr(1)};
         }},
        {"LastRenameFails",
         {job::split, job::combine, job::convert},
         [](const scene& s) {
             return "Error: Could not complete output file \"" + s.targets.back() +
                    "\".\n[libsndfile]:System error : Input/output error.\n";
         },
         4800,
         {},
         [](scene& s) {
             output_commit::testing::fail_call(output_commit::testing::Call::rename, static_cast<int>(s.targets.size()),
                                               EIO);
             const outcome o = run_job(s);
             output_commit::testing::clear_faults();
             return o;
         }},
        {"ALinkedTargetAndAFailedRename",
         {job::split, job::convert},
         [](const scene& s) {
             return "Error: Could not complete output file \"" + s.targets[1] +
                    "\".\n[libsndfile]:System error : Input/output error.\n";
         },
         4800,
         [](scene& s) {
             fs::create_directory(s.dir.file("elsewhere"));
             const std::string real = s.dir.file("elsewhere/real.wav");
             fs::rename(s.targets[0], real);
             fs::create_symlink(real, s.targets[0]);
         },
         [](scene& s) {
             output_commit::testing::fail_call(output_commit::testing::Call::rename, 2, EIO);
             const outcome o = run_job(s);
             output_commit::testing::clear_faults();
             return o;
         }},
        {"DuplicateOutputs",
         {job::split, job::convert},
         says("named as two outputs"),
         4800,
         [](scene& s) { s.targets[1] = s.targets[0]; },
         [](scene& s) { return run_job(s); }},
        {"ReadOnlyTarget",
         {job::split, job::combine, job::convert},
         says("Permission denied"),
         4800,
         [](scene& s) {
             // A world-writable folder where every target but the last belongs to the user.
             fs::permissions(s.dir.path(), fs::perms::all | fs::perms::sticky_bit);
             for (std::size_t k = 0; k + 1 < s.targets.size(); ++k)
                 ASSERT_EQ(::chown(s.targets[k].c_str(), nobody, nobody), 0);
             ::chmod(s.targets.back().c_str(), 0644);
         },
         [](scene& s) {
             return run_in_child(
                 [] {
                     ::setgroups(0, nullptr);
                     if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(1);
                 },
                 [&] { return run_job(s); });
         }},
    };
    return cases;
}

struct table_entry {
    const failure_case* failure;
    job kind;
};

std::vector<table_entry> table() {
    std::vector<table_entry> entries;
    for (const failure_case& failure : failure_cases())
        for (job kind : failure.jobs) entries.push_back({&failure, kind});
    return entries;
}

class FailedJob : public ::testing::TestWithParam<table_entry> {};

TEST_P(FailedJob, LeavesEveryTargetAsItWasAndNoTemporaryFile) {
    const failure_case& failure = *GetParam().failure;
    scene s(GetParam().kind, failure.frames);
    if (failure.prepare) failure.prepare(s);
    const snapshot before = take_snapshot(s.dir.path());
    const outcome o = failure.run(s);
    EXPECT_EQ(o.result, 0) << o.error;
    EXPECT_NE(o.error.find(failure.message(s)), std::string::npos) << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedJob, ::testing::ValuesIn(table()),
                         [](const ::testing::TestParamInfo<table_entry>& param_info) {
                             return std::string(param_info.param.failure->name) + "_" + name_of(param_info.param.kind);
                         });

// An output that cannot be opened fails the job before anything is written, with the operation's
// message and the system's reason for the last target.
struct open_failure_case {
    const char* name;
    std::function<void(scene&)> prepare;  // makes the last target unopenable
    const char* reason;
};

const open_failure_case open_failure_cases[] = {
    {"Fifo",
     [](scene& s) {
         fs::remove(s.targets.back());
         ASSERT_EQ(::mkfifo(s.targets.back().c_str(), 0600), 0);
     },
     "Not a regular file"},
    {"Device", [](scene& s) { s.targets.back() = "/dev/null"; }, "Not a regular file"},
    {"MissingFolder", [](scene& s) { s.targets.back() = s.dir.file("no/such/folder.wav"); },
     "No such file or directory"},
    {"Folder",
     [](scene& s) {
         fs::remove(s.targets.back());
         fs::create_directory(s.targets.back());
     },
     "Is a directory"},
};

class UnopenableOutput : public ::testing::TestWithParam<std::tuple<open_failure_case, job>> {};

TEST_P(UnopenableOutput, SaysWhyAndLeavesEveryTarget) {
    const auto& [failure, kind] = GetParam();
    scene s(kind, 4800);
    failure.prepare(s);
    const snapshot before = take_snapshot(s.dir.path());
    const outcome o = run_job(s);
    EXPECT_EQ(o.result, 0);
    const std::string prefix = kind == job::split ? "do_split(): " : kind == job::combine ? "do_combine(): " : "";
    const std::string expected = prefix + "Could not open output file \"" + s.targets.back() +
                                 "\".\n[libsndfile]:" + failure.reason + (kind == job::convert ? "\n" : "");
    EXPECT_NE(o.error.find(expected), std::string::npos) << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, UnopenableOutput,
                         ::testing::Combine(::testing::ValuesIn(open_failure_cases),
                                            ::testing::Values(job::split, job::combine, job::convert)),
                         [](const ::testing::TestParamInfo<std::tuple<open_failure_case, job>>& param_info) {
                             return std::string(std::get<0>(param_info.param).name) + "_" +
                                    name_of(std::get<1>(param_info.param));
                         });

// A target that is a symbolic link: the output goes to the file it names and the link stays.
TEST(OutputSafety, ALinkedTargetIsWrittenThrough) {
    scene s(job::split, 4800);
    const std::string real = s.dir.file("real.wav");
    fs::rename(s.targets[0], real);
    fs::create_symlink(real, s.targets[0]);
    const outcome o = run_job(s);
    ASSERT_EQ(o.result, 1) << o.error;
    EXPECT_TRUE(fs::is_symlink(s.targets[0]));
    const sound in = read_sound(s.inputs[0]), left = read_sound(real);
    ASSERT_EQ(left.frames(), in.frames());
    for (long f = 0; f < in.frames(); ++f) ASSERT_EQ(left.at(f, 0), in.at(f, 0)) << f;
}

// An input that shrinks after it was opened (another process truncates it) fails the job instead
// of ending it early as a success or padding it with silence.
class ShrinkingInput : public ::testing::TestWithParam<job> {};

TEST_P(ShrinkingInput, FailsTheJobAndLeavesTheTargets) {
    scene s(GetParam(), 48000);
    snapshot before;
    const outcome o = run_job(s, [&](int) {
        fs::resize_file(s.inputs[0], fs::file_size(s.inputs[0]) / 2);
        before = take_snapshot(s.dir.path());
    });
    EXPECT_EQ(o.result, 0);
    EXPECT_NE(o.error.find("Could not read input file \"" + s.inputs[0] + "\".\n[libsndfile]:The file ended after "),
              std::string::npos)
        << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Jobs, ShrinkingInput, ::testing::Values(job::split, job::combine, job::convert),
                         [](const ::testing::TestParamInfo<job>& param_info) {
                             return std::string(name_of(param_info.param));
                         });

// An input already cut short when it is opened (its data chunk declares 72,000 frames, the file
// ends after 49,992) is refused before anything is written, with the text of the shrink check:
// split would write short outputs, combine would pad the missing frames with silence.
class CutShortInput : public ::testing::TestWithParam<job> {};

TEST_P(CutShortInput, IsRefusedAndLeavesTheTargets) {
    scene s(GetParam(), 72000);
    const long frame_bytes = 2L * channels_of_first_input(s);
    fs::resize_file(s.inputs[0],
                    fs::file_size(s.inputs[0]) - static_cast<std::uintmax_t>((72000 - 49992) * frame_bytes));
    ASSERT_EQ(read_sound(s.inputs[0]).frames(), 49992) << "libsndfile reads what the file holds";
    const snapshot before = take_snapshot(s.dir.path());
    const outcome o = run_job(s);
    EXPECT_EQ(o.result, 0);
    const std::string prefix = s.kind == job::split ? "do_split(): " : s.kind == job::combine ? "do_combine(): " : "";
    EXPECT_NE(o.error.find(prefix + "Could not read input file \"" + s.inputs[0] +
                           "\".\n[libsndfile]:The file ended after 49992 of its 72000 frames.\n"),
              std::string::npos)
        << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Jobs, CutShortInput, ::testing::Values(job::split, job::combine, job::convert),
                         [](const ::testing::TestParamInfo<job>& param_info) {
                             return std::string(name_of(param_info.param));
                         });

// libsndfile keeps a Sound Designer 2 file's resource fork in a second file, which would stay
// behind under the temporary name: such outputs are refused before anything is written.
TEST(OutputSafety, SoundDesigner2OutputsAreRefused) {
    scene s(job::split, 4800);
    s.targets = {s.dir.file("L.sd2"), s.dir.file("R.sd2")};
    const snapshot before = take_snapshot(s.dir.path());
    const outcome o = run_job(s);
    EXPECT_EQ(o.result, 0);
    EXPECT_NE(o.error.find("do_split(): Could not open output file \"" + s.targets[0] +
                           "\".\n[libsndfile]:Sound Designer 2 files cannot be written."),
              std::string::npos)
        << o.error;
    EXPECT_EQ(take_snapshot(s.dir.path()), before);
}

// ---- system calls that fail, injected by strace into a job run in its own process ------------

struct syscall_case {
    job kind;
    const char* syscall;
    bool on_input;  // count only the calls on the first input (strace -P)
};

struct runner_result {
    bool succeeded = false;  // the runner's exit status
    bool injected = false;
    std::string text;
};

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

runner_result run_runner(const scene& s, const std::string& strace_options) {
    const std::string log = s.dir.path().parent_path().string() + "/" + s.dir.path().filename().string() + ".strace";
    const std::string output = log + ".out";
    // LeakSanitizer cannot stop the world under ptrace, so the traced runner goes without it.
    std::string command = strace_options.empty() ? std::string()
                                                 : "strace -f -qq -E LSAN_OPTIONS=detect_leaks=0 -o " +
                                                       shell_quoted(log) + " " + strace_options + " ";
    command += shell_quoted(JOB_RUNNER);
    for (const std::string& argument : s.runner_arguments()) command += " " + shell_quoted(argument);
    command += " >" + shell_quoted(output) + " 2>&1";
    runner_result r;
    r.succeeded = std::system(command.c_str()) == 0;
    r.text = read_bytes(output);
    r.injected = read_bytes(log).find("INJECTED") != std::string::npos;
    fs::remove(log);
    fs::remove(output);
    return r;
}

class FailingSyscall : public ::testing::TestWithParam<syscall_case> {};

// Each call of the kind fails in turn, until the job makes no more of them.
TEST_P(FailingSyscall, EndsInAnExactOutputOrInNoChange) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const syscall_case param = GetParam();
    scene s(param.kind, 4800);
    std::vector<std::string> earlier;
    for (const std::string& target : s.targets) earlier.push_back(read_bytes(target));

    // The exact outputs, from a run without faults.
    const runner_result clean = run_runner(s, "");
    ASSERT_TRUE(clean.succeeded) << clean.text;
    std::vector<std::string> exact;
    for (std::size_t k = 0; k < s.targets.size(); ++k) {
        exact.push_back(read_bytes(s.targets[k]));
        write_bytes(s.targets[k], earlier[k]);
    }
    const snapshot before = take_snapshot(s.dir.path());

    // The targets afterwards: as they were, or every one exact; never anything between.
    const auto state = [&] {
        if (take_snapshot(s.dir.path()) == before) return std::string("unchanged");
        for (std::size_t k = 0; k < s.targets.size(); ++k)
            if (read_bytes(s.targets[k]) != exact[k])
                return "target " + std::to_string(k) + " neither as it was nor exact";
        for (std::size_t k = 0; k < s.targets.size(); ++k) write_bytes(s.targets[k], earlier[k]);
        return take_snapshot(s.dir.path()) == before ? std::string("exact") : std::string("a file left beside");
    };
    int failures = 0;
    for (int nth = 1; nth < 400; ++nth) {
        std::string options = std::string("-e trace=") + param.syscall + " -e inject=" + param.syscall +
                              ":error=EIO:when=" + std::to_string(nth);
        if (param.on_input) options += " -P " + shell_quoted(s.inputs[0]);
        const runner_result r = run_runner(s, options);
        const std::string after = state();
        if (!r.injected) {
            EXPECT_TRUE(r.succeeded) << r.text;
            EXPECT_EQ(after, "exact");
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
    ::testing::Values(syscall_case{job::split, "read", true}, syscall_case{job::split, "write", false},
                      syscall_case{job::split, "lseek", false}, syscall_case{job::split, "close", false},
                      syscall_case{job::combine, "read", true}, syscall_case{job::combine, "write", false},
                      syscall_case{job::combine, "lseek", false}, syscall_case{job::combine, "close", false},
                      syscall_case{job::convert, "read", true}, syscall_case{job::convert, "write", false},
                      syscall_case{job::convert, "lseek", false}, syscall_case{job::convert, "close", false}),
    [](const ::testing::TestParamInfo<syscall_case>& param_info) {
        return std::string(name_of(param_info.param.kind)) + "_" + param_info.param.syscall +
               (param_info.param.on_input ? "_of_the_input" : "");
    });

}  // namespace
