// A disk that fills up halfway through a job: the file-size limit makes every write past it fail,
// as a full disk would. Each export must return 0 and leave no output behind.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "exports.h"
#include "legacy_test_support.h"
#include "message_box.h"

using namespace fixture;
using namespace legacy_test;

namespace {

// In the forked child: writes fail beyond `limit` bytes per file; exits 0 when the job returned 0
// and the folder holds only the inputs afterwards.
template <typename Job>
[[noreturn]] void RunWithFileSizeLimit(const ScratchDir& dir, size_t input_files, rlim_t limit, Job job) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit fsize{};
    fsize.rlim_cur = fsize.rlim_max = limit;
    ::setrlimit(RLIMIT_FSIZE, &fsize);
    vantrel::legacy::ScopedMessageHook quiet([](const std::string&, const std::string&) {});
    const int32_t result = job();
    ::_exit(result == 0 && dir.entries().size() == input_files ? 0 : 1);
}

template <typename Job>
void ExpectRefusedWhenDiskFills(const ScratchDir& dir, size_t input_files, rlim_t limit, Job job) {
    EXPECT_EXIT(RunWithFileSizeLimit(dir, input_files, limit, job), testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(DiskFull, EveryWavExportFailsCleanly) {
    ScratchDir dir;
    write_file(dir / "stereo.wav", wav(2, 48000, 24, Interleaved(40000, 2, 3)));
    write_file(dir / "left.wav", wav(1, 48000, 24, Channel(40000, 0, 3)));
    write_file(dir / "right.wav", wav(1, 48000, 24, Channel(40000, 1, 3)));
    for (rlim_t limit : {rlim_t{100}, rlim_t{1000}, rlim_t{50000}, rlim_t{119000}}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        ExpectRefusedWhenDiskFills(dir, 3, limit, [&] {
            return SplitWave((dir / "stereo.wav").c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str());
        });
        ExpectRefusedWhenDiskFills(dir, 3, limit, [&] {
            return ConvertWAV2BWF((dir / "stereo.wav").c_str(), (dir / "bwf.wav").c_str());
        });
        ExpectRefusedWhenDiskFills(dir, 3, limit, [&] {
            return CombineWave((dir / "c.wav").c_str(), 0, (dir / "left.wav").c_str(), (dir / "right.wav").c_str());
        });
    }
    // With room enough, the same jobs succeed.
    EXPECT_EQ(SplitWave((dir / "stereo.wav").c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
}
