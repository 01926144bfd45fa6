// A disk that fills up halfway through a job: the file-size limit makes every write past it fail,
// as a full disk would. Each export must return 0 and leave no output behind.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "export_cases.h"
#include "legacy_conversion/exports.h"
#include "legacy_test_support.h"
#include "message_box.h"

using namespace fixture;
using namespace legacy_test;

namespace {

// In the forked child: writes fail beyond `limit` bytes per file; exits 0 when the job returned 0
// and the folder holds only the inputs afterwards.
template <typename Job>
[[noreturn]] void run_with_file_size_limit(const fixture::TempDir& dir, size_t input_files, rlim_t limit, Job job) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit fsize{};
    fsize.rlim_cur = fsize.rlim_max = limit;
    ::setrlimit(RLIMIT_FSIZE, &fsize);
    legacy_conversion::ScopedMessageHook quiet([](const std::string&, const std::string&) {});
    const int32_t result = job();
    ::_exit(result == 0 && dir.entries().size() == input_files ? 0 : 1);
}

template <typename Job>
void expect_refused_when_disk_fills(const fixture::TempDir& dir, size_t input_files, rlim_t limit, Job job) {
    EXPECT_EXIT(run_with_file_size_limit(dir, input_files, limit, job), testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(DiskFull, EveryWavExportFailsCleanly) {
    fixture::TempDir dir;
    write_file(dir / "stereo.wav", wav(2, 48000, 24, interleaved(40000, 2, 3)));
    write_file(dir / "left.wav", wav(1, 48000, 24, channel_pattern(40000, 0, 3)));
    write_file(dir / "right.wav", wav(1, 48000, 24, channel_pattern(40000, 1, 3)));
    for (rlim_t limit : {rlim_t{100}, rlim_t{1000}, rlim_t{50000}, rlim_t{119000}}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        expect_refused_when_disk_fills(dir, 3, limit, [&] {
            return SplitWave((dir / "stereo.wav").c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str());
        });
        expect_refused_when_disk_fills(
            dir, 3, limit, [&] { return ConvertWAV2BWF((dir / "stereo.wav").c_str(), (dir / "bwf.wav").c_str()); });
        expect_refused_when_disk_fills(dir, 3, limit, [&] {
            return CombineWave((dir / "c.wav").c_str(), 0, (dir / "left.wav").c_str(), (dir / "right.wav").c_str());
        });
    }
    // With room enough, the same jobs succeed.
    EXPECT_EQ(SplitWave((dir / "stereo.wav").c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
}

// In the forked child: the job under a file-size limit; exits 0 when it returned 0 and the folder
// holds what it held before, each earlier output byte for byte.
[[noreturn]] void run_and_check_kept(const fixture::TempDir& dir, const ExportCase& job,
                                     const std::vector<std::string>& before, rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit fsize{};
    fsize.rlim_cur = fsize.rlim_max = limit;
    ::setrlimit(RLIMIT_FSIZE, &fsize);
    legacy_conversion::ScopedMessageHook quiet([](const std::string&, const std::string&) {});
    bool kept = job.run(dir.path()) == 0 && dir.entries() == before;
    for (const auto& name : job.outputs) kept = kept && read_file(dir / name) == text("older " + name);
    ::_exit(kept ? 0 : 1);
}

// Every writing export, with files already at its output paths: a disk that fills up at any point
// of the job leaves each of them byte for byte as it was, and no temporary file.
TEST(DiskFull, EveryExportKeepsTheFilesItWouldReplace) {
    for (const ExportCase& job : export_cases()) {
        SCOPED_TRACE(job.name);
        fixture::TempDir dir;
        make_export_inputs(dir.path());
        for (const auto& name : job.outputs) write_file(dir / name, text("older " + name));
        const auto before = dir.entries();
        // Every limit lies below the smallest output (a 954-byte AIFF), so each job is cut short.
        for (rlim_t limit : {rlim_t{20}, rlim_t{300}, rlim_t{700}, rlim_t{950}}) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            EXPECT_EXIT(run_and_check_kept(dir, job, before, limit), testing::ExitedWithCode(0), "");
        }
    }
}
