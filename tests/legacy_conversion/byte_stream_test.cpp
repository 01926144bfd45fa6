#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_stream.h"
#include "legacy_test_support.h"
#include "output_files.h"

using namespace vantrel::legacy;

TEST(MemoryStream, ReadsSeeksAndStopsAtTheEnd) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    auto in = MemoryStream::Reader(bytes);
    uint8_t buf[8] = {};
    EXPECT_EQ(in->ReadSome(buf, 3), 3u);
    EXPECT_EQ(in->Remaining(), 2u);
    EXPECT_TRUE(in->Seek(5));
    EXPECT_EQ(in->ReadSome(buf, 3), 0u);
    EXPECT_FALSE(in->Failed());
    EXPECT_FALSE(in->Seek(6));  // beyond the length
    EXPECT_TRUE(in->Failed());  // and the failure sticks
    EXPECT_FALSE(in->Seek(0));
}

TEST(MemoryStream, ExactReadAndSkipFailPastTheEnd) {
    const std::vector<uint8_t> bytes(10, 7);
    auto a = MemoryStream::Reader(bytes);
    uint8_t buf[16];
    EXPECT_FALSE(a->ReadExact(buf, 11));
    auto b = MemoryStream::Reader(bytes);
    EXPECT_TRUE(b->Skip(10));
    EXPECT_FALSE(b->Skip(1));
    auto c = MemoryStream::Reader(bytes);
    EXPECT_FALSE(c->Skip(UINT64_MAX));
}

TEST(MemoryStream, WriterCapAndInjectedFailures) {
    auto capped = MemoryStream::Writer(4);
    EXPECT_TRUE(capped->Write("abcd", 4));
    EXPECT_FALSE(capped->Write("e", 1));

    auto w = MemoryStream::Writer();
    w->FailAfterBytes(3);
    EXPECT_TRUE(w->Write("ab", 2));
    EXPECT_FALSE(w->Write("cd", 2));

    auto s = MemoryStream::Writer();
    ASSERT_TRUE(s->Write("abcd", 4));
    EXPECT_TRUE(s->Seek(1));
    EXPECT_TRUE(s->Write("X", 1));
    EXPECT_EQ(std::string(s->Bytes().begin(), s->Bytes().end()), "aXcd");
    s->FailOnClose();
    EXPECT_FALSE(s->Close());
}

TEST(FileStream, OpensRegularFilesReadOnly) {
    fixture::TempDir dir;
    const std::string path = dir / "in.bin";
    fixture::write_file(path, {1, 2, 3});
    ::chmod(path.c_str(), 0444);  // a read-only input is still readable
    auto in = FileStream::OpenForReading(path);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->Length(), 3u);
    EXPECT_TRUE(in->Close());
    EXPECT_FALSE(in->Close());
    auto again = FileStream::OpenForReading(path);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->Write("x", 1));
    EXPECT_FALSE(again->Close());  // the failed write decides the result

    EXPECT_EQ(FileStream::OpenForReading(dir / "missing"), nullptr);
    EXPECT_EQ(FileStream::OpenForReading(dir / ""), nullptr);  // a folder
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(FileStream::OpenForReading(fifo), nullptr);  // refused at once, no waiting for a writer
}

// A minimal WAV file, so that the read-back before the commit accepts it.
const fixture::Bytes kTinyWave = fixture::wav(1, 8000, 16, fixture::Bytes(4, 7));

bool WriteAll(ByteStream& out, const fixture::Bytes& bytes) { return out.Write(bytes.data(), bytes.size()); }

TEST(OutputFiles, AppearOnlyOnCommit) {
    fixture::TempDir dir;
    const std::string target = dir / "out.wav";
    {
        OutputFiles out(OutputForm::Riff);
        ASSERT_TRUE(out.Add(target));
        ASSERT_TRUE(WriteAll(out.Stream(0), kTinyWave));
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_TRUE(out.Commit());
    }
    EXPECT_EQ(fixture::read_file(target), kTinyWave);
    EXPECT_EQ(dir.entries().size(), 1u);

    {
        OutputFiles again(OutputForm::Riff);
        ASSERT_TRUE(again.Add(target));
        ASSERT_TRUE(again.Stream(0).Write("zz", 2));
    }  // dropped: the earlier file stays as it was and no temporary is left
    EXPECT_EQ(fixture::read_file(target), kTinyWave);
    EXPECT_EQ(dir.entries().size(), 1u);

    OutputFiles nowhere(OutputForm::Riff);
    EXPECT_FALSE(nowhere.Add(dir / "no-such-folder/out.wav"));
}

// A target that is a folder is refused before anything is written, so the set never starts.
TEST(OutputFiles, GroupIsAllOrNothing) {
    fixture::TempDir dir;
    std::filesystem::create_directory(dir / "taken");
    OutputFiles outs(OutputForm::Riff);
    ASSERT_TRUE(outs.Add(dir / "a.wav"));
    EXPECT_FALSE(outs.Add(dir / "taken"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.wav"));
}

TEST(OutputFiles, GroupKeepsAnEarlierFileWhenAnotherTargetIsAFolder) {
    fixture::TempDir dir;
    fixture::write_file(dir / "a.wav", {'o', 'l', 'd'});
    std::filesystem::create_directory(dir / "taken");
    {
        OutputFiles outs(OutputForm::Riff);
        ASSERT_TRUE(outs.Add(dir / "a.wav"));
        ASSERT_TRUE(WriteAll(outs.Stream(0), kTinyWave));
        EXPECT_FALSE(outs.Add(dir / "taken"));
    }
    EXPECT_EQ(fixture::read_file(dir / "a.wav"), (fixture::Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(dir.entries().size(), 2u);  // a.wav and the folder, no temporary left
}

TEST(OutputFiles, AFifoAtTheTargetIsNeverReplaced) {
    fixture::TempDir dir;
    const std::string fifo = dir / "out.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        OutputFiles out(OutputForm::Riff);
        EXPECT_FALSE(out.Add(fifo));
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wav"});
}
