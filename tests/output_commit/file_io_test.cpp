// The two I/O pieces every writer shares: write_all writes everything or says why not, and
// copy_file gives a whole copy by each of its ways or fails, a source that changes length while it
// is copied included.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "child_wait.h"
#include "file_text.h"
#include "output_commit/fault_injection.h"
#include "output_commit/file_io.h"
#include "temp_dir.h"

namespace {

using commit_test::get;
using commit_test::put;
namespace faults = output_commit::testing;

// Bytes that differ from offset to offset, so a piece copied to the wrong place shows.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 7 + k / 4093) & 0xff);
    return bytes;
}

struct FileIoTest : ::testing::Test {
    fixture::TempDir dir;
    void TearDown() override { faults::clear_faults(); }
};

// A file-size limit makes the kernel write short, then refuse: every byte up to the limit is
// written, and the refusal is what the write reports, for the sequential and the positioned write
// alike (the latter past a first stretch of the file, which it leaves as it was).
TEST_F(FileIoTest, WritesGoOnAfterAShortWriteAndReportTheRefusal) {
    for (const bool positioned : {false, true}) {
        const std::string name = positioned ? "write_all_at" : "write_all";
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        put(path, std::string(200, '.'));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1000, 1000};
            const int fd = ::open(path.c_str(), O_WRONLY);
            if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
            const std::string bytes = pattern(1500);
            if (positioned ? output_commit::write_all_at(fd, bytes.data(), bytes.size(), 200)
                           : output_commit::write_all(fd, bytes.data(), bytes.size()))
                _exit(4);
            _exit(errno == EFBIG ? 0 : 5);
        }
        const int status = fixture::wait_for_child(child, name + " of 1500 bytes under a 1000-byte file limit");
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no file or limit, 4: reported whole, 5: another error";
        EXPECT_EQ(get(path), positioned ? std::string(200, '.') + pattern(800) : pattern(1000));
    }
}

TEST_F(FileIoTest, WriteAllAtWritesAtTheOffsetAndLeavesTheDescriptorsOwn) {
    const std::string path = dir / "file";
    put(path, std::string(8, '.'));
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(output_commit::write_all_at(fd, "ab", 2, 3));
    ASSERT_TRUE(output_commit::write_all(fd, "X", 1));
    faults::fail_call(faults::Call::write, 1, EIO);
    EXPECT_FALSE(output_commit::write_all_at(fd, "cd", 2, 6));
    EXPECT_EQ(errno, EIO);
    ::close(fd);
    EXPECT_EQ(get(path), "X..ab...");
}

// Each way of copying, with the source as it was, shrinking under the copy, or growing under it.
struct CopyCase {
    const char* name;
    bool kernel_copy;       // copy_file_range, else read and written
    std::size_t size;       // more than one step of that way, so the source can change between steps
    std::ptrdiff_t change;  // bytes the source loses (negative) or gains after the first step
};

const CopyCase kCopyCases[] = {
    {"KernelCopy", true, (std::size_t{8} << 20) + 1000, 0},
    {"KernelCopyOfAShrinkingSource", true, (std::size_t{8} << 20) + 1000, -(std::ptrdiff_t{4} << 20)},
    {"KernelCopyOfAGrowingSource", true, (std::size_t{8} << 20) + 1000, 5000},
    {"ReadAndWritten", false, (std::size_t{1} << 20) + 1000, 0},
    {"ReadAndWrittenShrinkingSource", false, (std::size_t{1} << 20) + 1000, -(std::ptrdiff_t{1} << 19)},
    {"ReadAndWrittenGrowingSource", false, (std::size_t{1} << 20) + 1000, 5000},
    {"EmptySource", false, 0, 0},
};

class CopyFile : public FileIoTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyFile, IsWholeOrFails) {
    const CopyCase& c = GetParam();
    const std::string source = dir / "source", copy = dir / "copy";
    const std::string bytes = pattern(c.size);
    put(source, bytes);
    const int from = ::open(source.c_str(), O_RDONLY);
    const int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    // The file system's own ways are not taken: the clone always, the kernel copy unless asked for.
    faults::fail_call(faults::Call::clone, 1, EOPNOTSUPP);
    if (!c.kernel_copy) faults::fail_call(faults::Call::copy_range, 1, EXDEV);
    if (c.change != 0) {
        faults::after_call(c.kernel_copy ? faults::Call::copy_range : faults::Call::write, 1, [&] {
            if (c.change < 0)
                ASSERT_EQ(::truncate(source.c_str(), static_cast<off_t>(bytes.size()) + c.change), 0);
            else
                std::ofstream(source, std::ios::binary | std::ios::app)
                    << std::string(static_cast<std::size_t>(c.change), 'g');
        });
    }
    const bool copied = output_commit::copy_file(from, to);
    const int error = errno;
    ::close(from);
    ::close(to);
    EXPECT_GE(faults::calls_made(c.kernel_copy ? faults::Call::copy_range : faults::Call::write), c.size > 0 ? 1 : 0);
    if (c.change == 0) {
        ASSERT_TRUE(copied) << std::strerror(error);
        EXPECT_TRUE(get(copy) == bytes);
    } else {
        EXPECT_FALSE(copied);
        EXPECT_EQ(error, EIO) << std::strerror(error);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CopyFile, ::testing::ValuesIn(kCopyCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A failing write is the copy's failure, with its own reason.
TEST_F(FileIoTest, CopyFileReportsAFailingWrite) {
    const std::string source = dir / "source", copy = dir / "copy";
    put(source, pattern(5000));
    const int from = ::open(source.c_str(), O_RDONLY);
    const int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    faults::fail_call(faults::Call::clone, 1, EOPNOTSUPP);
    faults::fail_call(faults::Call::copy_range, 1, EXDEV);
    faults::fail_call(faults::Call::write, 1, ENOSPC);
    EXPECT_FALSE(output_commit::copy_file(from, to));
    EXPECT_EQ(errno, ENOSPC);
    ::close(from);
    ::close(to);
}

}  // namespace
