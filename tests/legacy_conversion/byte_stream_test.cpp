/*
 * Checks the streams and output sets the converters write through. MemoryStream reads, seeks and
 * writes in memory, with a size cap and injected write, seek and close failures. FileStream opens
 * existing regular files for reading and refuses folders, FIFOs and missing paths. OutputFiles
 * gathers targets, hands out a stream per target, and makes the files appear only on commit. A
 * dropped set or a failed add leaves existing files as they were and no temporaries behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_stream.h"
#include "legacy_test_support.h"
#include "output_files.h"

using namespace legacy_conversion;

TEST(MemoryStream, ReadsSeeksAndStopsAtTheEnd) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    auto in = MemoryStream::reader(bytes);
    uint8_t buf[8] = {};
    EXPECT_EQ(in->read_some(buf, 3), 3u);
    EXPECT_EQ(in->remaining(), 2u);
    // Seeking exactly to the length is allowed, and a read there gives 0 bytes without failing.
    EXPECT_TRUE(in->seek(5));
    EXPECT_EQ(in->read_some(buf, 3), 0u);
    EXPECT_FALSE(in->failed());
    EXPECT_FALSE(in->seek(6));  // beyond the length
    // Once a seek has failed, every later seek fails too, even a seek to 0.
    EXPECT_TRUE(in->failed());  // and the failure sticks
    EXPECT_FALSE(in->seek(0));
}

TEST(MemoryStream, ExactReadAndSkipFailPastTheEnd) {
    const std::vector<uint8_t> bytes(10, 7);
    auto a = MemoryStream::reader(bytes);
    uint8_t buf[16];
    // read_exact fails when fewer bytes remain than it asks for: 11 of 10.
    EXPECT_FALSE(a->read_exact(buf, 11));
    auto b = MemoryStream::reader(bytes);
    EXPECT_TRUE(b->skip(10));
    EXPECT_FALSE(b->skip(1));
    auto c = MemoryStream::reader(bytes);
    // A skip of UINT64_MAX fails instead of overflowing the position.
    EXPECT_FALSE(c->skip(UINT64_MAX));
}

TEST(MemoryStream, WriterCapAndInjectedFailures) {
    auto capped = MemoryStream::writer(4);
    EXPECT_TRUE(capped->write("abcd", 4));
    // The cap counts all bytes written: 4 fit, a fifth does not.
    EXPECT_FALSE(capped->write("e", 1));

    auto w = MemoryStream::writer();
    w->fail_after_bytes(3);
    EXPECT_TRUE(w->write("ab", 2));
    // With fail_after_bytes(3), 2 bytes pass, and the next write would bring the total to 4, so it
    // fails.
    EXPECT_FALSE(w->write("cd", 2));

    auto s = MemoryStream::writer();
    ASSERT_TRUE(s->write("abcd", 4));
    EXPECT_TRUE(s->seek(1));
    // Writing after a seek overwrites in place rather than inserting.
    EXPECT_TRUE(s->write("X", 1));
    EXPECT_EQ(std::string(s->bytes().begin(), s->bytes().end()), "aXcd");
    s->fail_on_close();
    EXPECT_FALSE(s->close());
}

TEST(FileStream, OpensRegularFilesReadOnly) {
    fixture::TempDir dir;
    const std::string path = dir / "in.bin";
    fixture::write_file(path, {1, 2, 3});
    ::chmod(path.c_str(), 0444);  // a read-only input is still readable
    auto in = FileStream::open_for_reading(path);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->length(), 3u);
    EXPECT_TRUE(in->close());
    // A second close reports false.
    EXPECT_FALSE(in->close());
    auto again = FileStream::open_for_reading(path);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->write("x", 1));
    EXPECT_FALSE(again->close());  // the failed write decides the result

    EXPECT_EQ(FileStream::open_for_reading(dir / "missing"), nullptr);
    EXPECT_EQ(FileStream::open_for_reading(dir / ""), nullptr);  // a folder
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(FileStream::open_for_reading(fifo), nullptr);  // refused at once, no waiting for a writer
}

// A minimal WAV file, so that the read-back before the commit accepts it.
const fixture::Bytes kTinyWave = fixture::wav(1, 8000, 16, fixture::Bytes(4, 7));

// Writes the whole buffer in one call and returns whether the stream took it.
bool write_all(ByteStream& out, const fixture::Bytes& bytes) { return out.write(bytes.data(), bytes.size()); }

TEST(OutputFiles, AppearOnlyOnCommit) {
    fixture::TempDir dir;
    const std::string target = dir / "out.wav";
    {
        OutputFiles out(OutputForm::riff);
        ASSERT_TRUE(out.add(target));
        ASSERT_TRUE(write_all(out.stream(0), kTinyWave));
        // Until commit, the bytes go elsewhere and the target is still absent.
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_TRUE(out.commit());
    }
    EXPECT_EQ(fixture::read_file(target), kTinyWave);
    // After the commit only the target is in the folder, with no temporary beside it.
    EXPECT_EQ(dir.entries().size(), 1u);

    {
        OutputFiles again(OutputForm::riff);
        ASSERT_TRUE(again.add(target));
        ASSERT_TRUE(again.stream(0).write("zz", 2));
    }  // dropped: the earlier file stays as it was and no temporary is left
    EXPECT_EQ(fixture::read_file(target), kTinyWave);
    EXPECT_EQ(dir.entries().size(), 1u);

    OutputFiles nowhere(OutputForm::riff);
    // add fails when the folder of the target does not exist.
    EXPECT_FALSE(nowhere.add(dir / "no-such-folder/out.wav"));
}

// A target that is a folder is refused before anything is written, so the set never starts.
TEST(OutputFiles, GroupIsAllOrNothing) {
    fixture::TempDir dir;
    std::filesystem::create_directory(dir / "taken");
    OutputFiles outs(OutputForm::riff);
    ASSERT_TRUE(outs.add(dir / "a.wav"));
    EXPECT_FALSE(outs.add(dir / "taken"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.wav"));
}

TEST(OutputFiles, GroupKeepsAnEarlierFileWhenAnotherTargetIsAFolder) {
    fixture::TempDir dir;
    fixture::write_file(dir / "a.wav", {'o', 'l', 'd'});
    std::filesystem::create_directory(dir / "taken");
    {
        OutputFiles outs(OutputForm::riff);
        ASSERT_TRUE(outs.add(dir / "a.wav"));
        ASSERT_TRUE(write_all(outs.stream(0), kTinyWave));
        EXPECT_FALSE(outs.add(dir / "taken"));
    }
    EXPECT_EQ(fixture::read_file(dir / "a.wav"), (fixture::Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(dir.entries().size(), 2u);  // a.wav and the folder, no temporary left
}

TEST(OutputFiles, AFifoAtTheTargetIsNeverReplaced) {
    fixture::TempDir dir;
    const std::string fifo = dir / "out.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        OutputFiles out(OutputForm::riff);
        // A FIFO at the target is refused at add.
        EXPECT_FALSE(out.add(fifo));
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The FIFO is still a FIFO, and nothing else was created.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wav"});
}
