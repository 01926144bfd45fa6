// What every writing export does with the files at its output paths: a file the caller may not
// write is refused as a plain open would refuse it, a replaced file keeps its mode and owner, a
// symbolic link is written through, and a set of outputs is put in place whole or not at all.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "child_wait.h"
#include "export_cases.h"
#include "output_commit/fault_injection.h"
#include "message_box.h"

using namespace fixture;
using namespace legacy_test;

namespace {

constexpr uid_t kNobody = 65534;

// A folder anyone may create files in (sticky, like /tmp), inside the test's scratch folder, with
// the inputs every case reads.
struct SharedFolder {
    fixture::TempDir scratch;
    std::string path = scratch / "shared";
    std::vector<std::string> inputs;

    SharedFolder() {
        ::chmod(scratch.path().c_str(), 0755);
        std::filesystem::create_directory(path);
        ::chmod(path.c_str(), 01777);
        inputs = make_export_inputs(path);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

void make_file(const std::string& path, const std::string& content, mode_t mode, uid_t owner) {
    write_file(path, text(content));
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Runs job as the unprivileged user in a child process; its exit code, or -1.
int run_as_nobody(const std::function<int()>& job) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(120);
        ::_exit(job());
    }
    if (pid < 0) return -1;
    const int status = fixture::wait_for_child(pid, "an export as nobody");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The export's result, plus 16 when it told the user it cannot save.
int result_and_message(const ExportCase& job, const std::string& folder) {
    bool told = false;
    legacy_conversion::ScopedMessageHook hook([&](const std::string& caption, const std::string& message) {
        told = told || (caption.empty() && message == "Error! Cannot Save Data to File");
    });
    return job.run(folder) + (told ? 16 : 0);
}

struct Status {
    mode_t mode;
    uid_t owner;
};
Status status_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {st.st_mode & 07777, st.st_uid};
}

class OutputTargets : public ::testing::TestWithParam<ExportCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    }
};

// A target the caller may not write (its own read-only file, or another user's file) is refused
// before anything is written; any other target of the set stays as it was.
TEST_P(OutputTargets, AFileTheCallerMayNotWriteIsRefused) {
    const ExportCase& job = GetParam();
    struct Kind {
        const char* name;
        mode_t mode;
        uid_t owner;
    };
    for (const Kind kind : {Kind{"read-only", 0444, kNobody}, Kind{"root's", 0644, 0}}) {
        for (size_t refused = 0; refused < job.outputs.size(); ++refused) {
            SCOPED_TRACE(std::string(kind.name) + " file as output " + std::to_string(refused));
            SharedFolder dir;
            for (size_t i = 0; i < job.outputs.size(); ++i) {
                if (i == refused)
                    make_file(dir / job.outputs[i], "kept", kind.mode, kind.owner);
                else
                    make_file(dir / job.outputs[i], "older", 0600, kNobody);
            }
            const auto before = dir.entries();
            EXPECT_EQ(run_as_nobody([&] { return result_and_message(job, dir.path); }), job.tells_cannot_save ? 16 : 0);
            for (size_t i = 0; i < job.outputs.size(); ++i) {
                EXPECT_EQ(read_file(dir / job.outputs[i]), text(i == refused ? "kept" : "older"));
                const Status status = status_of(dir / job.outputs[i]);
                EXPECT_EQ(status.mode, i == refused ? kind.mode : 0600);
                EXPECT_EQ(status.owner, i == refused ? kind.owner : kNobody);
            }
            EXPECT_EQ(dir.entries(), before);  // no temporary left
        }
    }
}

// A file the caller may write is replaced with its mode and owner kept; an output path that is a
// symbolic link keeps the link, and the file it names gets the new content.
TEST_P(OutputTargets, ReplacedFilesKeepModeOwnerAndLinks) {
    const ExportCase& job = GetParam();
    SharedFolder dir;
    make_file(dir / job.outputs[0], "older", 0600, kNobody);
    if (job.outputs.size() > 1) {
        make_file(dir / "named.out", "older", 0640, kNobody);
        ASSERT_EQ(::symlink("named.out", (dir / job.outputs[1]).c_str()), 0);
    }
    EXPECT_EQ(run_as_nobody([&] { return result_and_message(job, dir.path); }), job.success);

    EXPECT_TRUE(is_whole_output(read_file(dir / job.outputs[0]), job.aiff_outputs));
    EXPECT_EQ(status_of(dir / job.outputs[0]).mode, 0600u);
    EXPECT_EQ(status_of(dir / job.outputs[0]).owner, kNobody);
    if (job.outputs.size() > 1) {
        struct stat link {};
        ASSERT_EQ(::lstat((dir / job.outputs[1]).c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
        EXPECT_TRUE(is_whole_output(read_file(dir / "named.out"), job.aiff_outputs));
        EXPECT_EQ(status_of(dir / "named.out").mode, 0640u);
    }
    auto expected = dir.inputs;
    expected.insert(expected.end(), job.outputs.begin(), job.outputs.end());
    if (job.outputs.size() > 1) expected.push_back("named.out");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.entries(), expected);
}

// A commit that fails partway puts every target back as it was: an earlier output already renamed
// into place is undone. A replaced file is kept by a hard link (or a copy where links are refused),
// so a link that fails with an I/O error fails the commit before anything is renamed.
TEST_P(OutputTargets, AFailedCommitLeavesEveryTargetAsItWas) {
    using output_commit::testing::Call;
    const ExportCase& job = GetParam();
    struct Fault {
        const char* name;
        int link;
        int rename;
    };  // the failing call of each kind, 0 none
    std::vector<Fault> faults = {{"first rename", 0, 1}};
    if (job.outputs.size() > 1)
        faults.insert(faults.end(), {{"second rename", 0, 2},
                                     {"first keep link", 1, 1},
                                     {"second keep link", 2, 2},
                                     {"second keep link, then the third rename", 2, 3}});
    for (const Fault fault : faults) {
        SCOPED_TRACE(fault.name);
        SharedFolder dir;
        for (const auto& name : job.outputs) make_file(dir / name, "older " + name, 0640, kNobody);
        const auto before = dir.entries();
        if (fault.link) output_commit::testing::fail_call(Call::link, fault.link, EIO);
        output_commit::testing::fail_call(Call::rename, fault.rename, EIO);
        {
            legacy_conversion::ScopedMessageHook quiet([](const std::string&, const std::string&) {});
            EXPECT_EQ(job.run(dir.path), 0);
        }
        output_commit::testing::clear_faults();
        for (const auto& name : job.outputs) {
            EXPECT_EQ(read_file(dir / name), text("older " + name));
            EXPECT_EQ(status_of(dir / name).mode, 0640u);
        }
        EXPECT_EQ(dir.entries(), before);
    }
}

// A FIFO or a device at an output path is never swapped for a file, and an output may not be the
// input it is made from.
TEST_P(OutputTargets, FifosDevicesAndInputsAreNeverReplaced) {
    const ExportCase& job = GetParam();
    for (size_t refused = 0; refused < job.outputs.size(); ++refused) {
        for (const char* kind : {"fifo", "device", "input"}) {
            SCOPED_TRACE(std::string(kind) + " as output " + std::to_string(refused));
            SharedFolder dir;
            const std::string target = dir / job.outputs[refused];
            const bool fifo = kind == std::string("fifo");
            const char* linked = kind == std::string("device") ? "/dev/null" : job.input.c_str();
            ASSERT_EQ(fifo ? ::mkfifo(target.c_str(), 0666) : ::symlink(linked, target.c_str()), 0);
            const auto before = dir.entries();
            const Bytes input = read_file(dir / job.input);
            {
                legacy_conversion::ScopedMessageHook quiet([](const std::string&, const std::string&) {});
                EXPECT_EQ(job.run(dir.path), 0);
            }
            struct stat st {};
            ASSERT_EQ(::lstat(target.c_str(), &st), 0);
            EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
            EXPECT_EQ(read_file(dir / job.input), input);
            EXPECT_EQ(dir.entries(), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, OutputTargets, ::testing::ValuesIn(export_cases()), export_case_name);

}  // namespace
