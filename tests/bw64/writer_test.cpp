// The writer: layout, round trips through our reader and libsndfile, RF64 promotion, failures.
#include <sndfile.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bw64/error.h"
#include "bw64/reader.h"
#include "bw64/writer.h"
#include "chunk_builder.h"
#include "temp_dir.h"

using fixture::TempDir;

namespace {

using fixture::Bytes;
using fixture::id_at;

// Reads the little-endian field of 4 (le32) or 8 (le64) bytes at offset `at` through
// fixture::get_le; callers keep the field inside the file.
uint32_t le32(const Bytes& b, std::size_t at) { return static_cast<uint32_t>(fixture::get_le(&b[at], 4)); }
uint64_t le64(const Bytes& b, std::size_t at) { return fixture::get_le(&b[at], 8); }

// Byte i is (i*31 + seed) mod 256, so seed 5 gives 5, 36, 67 and so on; because 31 is odd the
// first 256 bytes all differ, and a misplaced or dropped block shows up in a byte comparison.
Bytes pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + seed);
    return b;
}

// Interleaved int samples as libsndfile reports them (left-justified in 32 bits).
std::vector<int> read_with_libsndfile(const std::string& path, SF_INFO& info) {
    // Opening for reading fills info, and libsndfile wants its format field zero for any file but
    // raw, hence the reset.
    info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        // ADD_FAILURE rather than an ASSERT, because ASSERT_* can only return from a void
        // function; the caller's comparison against the empty result then fails as well.
        ADD_FAILURE() << "libsndfile: " << sf_strerror(nullptr);
        return {};
    }
    std::vector<int> samples(static_cast<std::size_t>(info.frames * info.channels));
    // sf_readf_int counts frames, not samples, so a whole read returns info.frames.
    EXPECT_EQ(sf_readf_int(f, samples.data(), info.frames), info.frames);
    sf_close(f);
    return samples;
}

// Our raw little-endian samples, left-justified the way libsndfile reports them.
std::vector<int> left_justified(const Bytes& raw, int bytes_per_sample) {
    const auto width = static_cast<std::size_t>(bytes_per_sample);
    std::vector<int> out;
    // Takes one sample of `width` bytes at a time; trailing bytes short of a whole sample are
    // dropped.
    for (std::size_t i = 0; i + width <= raw.size(); i += width) {
        uint32_t v = 0;
        // Byte k goes to bit 8*(4-width+k), so the sample fills the top bits: the 24-bit bytes
        // 0x56 0x34 0x12 give 0x12345600, the scale libsndfile's int read uses.
        for (std::size_t k = 0; k < width; ++k) v |= static_cast<uint32_t>(raw[i + k]) << (8 * (4 - width + k));
        out.push_back(static_cast<int>(v));
    }
    return out;
}

// What write_file handed the writer, kept so each test can compare the file against it.
struct Written {
    Bytes samples;
    Bytes odd_chunk = fixture::text("odd-sized body");  // 14 bytes, then a 3-byte one
    Bytes odd3 = fixture::text("abc");
    bw64::AxmlChunk axml{fixture::text("<ebuCoreMain/>")};
    bw64::ChnaChunk chna;
};

// Writes `frames` frames of the pattern in two write_pcm calls, then bext, axml, chna and LIST in
// that order, closes, and stores promoted_to_rf64 into *promoted when a pointer is given.
Written write_file(const std::string& path, const bw64::PcmFormat& format, uint64_t frames,
                   bw64::WriterOptions options = {}, bool* promoted = nullptr) {
    Written w;
    w.samples = pattern(frames * format.block_align(), 5);
    // A chna of one track whose UID is the 12 characters copied below, without the literal's
    // terminator.
    w.chna.num_tracks = 1;
    w.chna.num_uids = 1;
    w.chna.audio_ids.resize(1);
    w.chna.audio_ids[0].track_index = 1;
    std::memcpy(w.chna.audio_ids[0].uid.data(), "ATU_00000001", 12);
    bw64::Writer writer(path, format, options);
    // Two writes, so blocks follow each other without gaps.
    uint64_t first = frames / 2;
    EXPECT_EQ(writer.write_pcm(w.samples.data(), first), first);
    EXPECT_EQ(writer.write_pcm(w.samples.data() + first * format.block_align(), frames - first), frames - first);
    writer.add_chunk(bw64::make_id("bext"), w.odd_chunk);
    writer.add_chunk(w.axml);
    writer.add_chunk(w.chna);
    writer.add_chunk(bw64::make_id("LIST"), w.odd3);
    writer.close();
    if (promoted) *promoted = writer.promoted_to_rf64();
    return w;
}

TEST(Writer, LaysOutJunkFmtDataThenTheHandedChunks) {
    TempDir dir;
    const std::string path = dir.file("out.wav");
    const bw64::PcmFormat format{1, 48000, 24};
    Written w = write_file(path, format, 5);  // 15 data bytes: odd, padded
    Bytes file = fixture::read_file(path);

    EXPECT_EQ(id_at(file, 0), "RIFF");
    // The RIFF size field counts everything after its own 8-byte header.
    EXPECT_EQ(le32(file, 4), file.size() - 8);
    EXPECT_EQ(id_at(file, 8), "WAVE");
    EXPECT_EQ(id_at(file, 12), "JUNK");
    EXPECT_EQ(le32(file, 16), 28u);
    EXPECT_EQ(id_at(file, 48), "fmt ");
    EXPECT_EQ(le32(file, 52), 16u);
    EXPECT_EQ(Bytes(file.begin() + 56, file.begin() + 72), fixture::fmt_body(1, 48000, 24));
    EXPECT_EQ(id_at(file, 72), "data");
    EXPECT_EQ(le32(file, 76), 15u);
    EXPECT_EQ(Bytes(file.begin() + 80, file.begin() + 95), w.samples);
    EXPECT_EQ(file[95], 0);  // pad byte
    EXPECT_EQ(id_at(file, 96), "bext");

    bw64::Reader r(path);
    std::vector<std::string> ids;
    for (const auto& h : r.chunks()) ids.push_back(bw64::id_text(h.id));
    // The reader lists JUNK, fmt and data first, then the handed chunks in the order handed, so
    // index 3 is bext and index 6 is LIST.
    EXPECT_EQ(ids, (std::vector<std::string>{"JUNK", "fmt ", "data", "bext", "axml", "chna", "LIST"}));
    EXPECT_EQ(r.read_chunk_data(r.chunks()[3]), w.odd_chunk);
    EXPECT_EQ(r.read_chunk_data(r.chunks()[6]), w.odd3);
    ASSERT_TRUE(r.axml() && r.chna());
    EXPECT_EQ(r.axml()->xml, w.axml.xml);
    // The chna chunks are compared through their serialized bytes.
    EXPECT_EQ(bw64::serialize_chna_chunk(*r.chna()), bw64::serialize_chna_chunk(w.chna));
    // Even length although the last chunk, LIST, has a 3-byte body: its pad byte is written too.
    EXPECT_EQ(file.size() % 2, 0u);
}

class WriterRoundTrip : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(WriterRoundTrip, ReadsBackExactlyWithOurReaderAndLibsndfile) {
    auto [channels, bits] = GetParam();
    TempDir dir;
    const std::string path = dir.file("round.wav");
    const bw64::PcmFormat format{static_cast<uint16_t>(channels), 44100, static_cast<uint16_t>(bits)};
    // 301 frames is odd, so with an odd channel count and 24 bits the data size is odd and padded:
    // one channel gives 301*3 = 903 bytes.
    Written w = write_file(path, format, 301);

    bw64::Reader r(path);
    EXPECT_EQ(r.channels(), channels);
    EXPECT_EQ(r.bits_per_sample(), bits);
    EXPECT_EQ(r.sample_rate(), 44100u);
    ASSERT_EQ(r.frame_count(), 301u);
    Bytes back(w.samples.size());
    // Asks for 1000 frames where only 301 exist: read_pcm stops at the end of the data and returns
    // 301, which is all `back` holds.
    EXPECT_EQ(r.read_pcm(back.data(), 1000), 301u);
    EXPECT_EQ(back, w.samples);

    SF_INFO info;
    std::vector<int> got = read_with_libsndfile(path, info);
    EXPECT_EQ(info.channels, channels);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.frames, 301);
    EXPECT_EQ(got, left_justified(w.samples, bits / 8));
}

// Every pairing of 4 channel counts and 3 widths, 12 cases named like "6ch_24bit".
INSTANTIATE_TEST_SUITE_P(Formats, WriterRoundTrip,
                         testing::Combine(testing::Values(1, 2, 6, 16), testing::Values(16, 24, 32)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& param_info) {
                             return std::to_string(std::get<0>(param_info.param)) + "ch_" +
                                    std::to_string(std::get<1>(param_info.param)) + "bit";
                         });

class Rf64Promotion : public testing::TestWithParam<uint64_t> {};

// Small thresholds stand in for 4 GiB: the first promotes on the data size, the second only on
// the form size (data stays below it, the chunks after it push the form over).
TEST_P(Rf64Promotion, BecomesRf64ReadableByLibsndfileAndOurReader) {
    TempDir dir;
    const std::string path = dir.file("big.wav");
    // 3 channels of 24 bits make 9-byte frames, so 40 frames are 360 data bytes: threshold 360
    // equals the data size, threshold 400 lies above it.
    const bw64::PcmFormat format{3, 48000, 24};
    bool promoted = false;
    Written w = write_file(path, format, 40, bw64::WriterOptions{GetParam()}, &promoted);
    EXPECT_TRUE(promoted);
    Bytes file = fixture::read_file(path);

    EXPECT_EQ(id_at(file, 0), "RF64");
    // RF64's size field holds the 0xFFFFFFFF marker and the ds64 at 12 carries the real values:
    // the 64-bit form size at 20, the data size at 28, the frame count at 36 and a table length of
    // 0 at 44.
    EXPECT_EQ(le32(file, 4), 0xFFFFFFFFu);
    EXPECT_EQ(id_at(file, 12), "ds64");
    EXPECT_EQ(le32(file, 16), 28u);
    EXPECT_EQ(le64(file, 20), file.size() - 8);
    EXPECT_EQ(le64(file, 28), w.samples.size());
    EXPECT_EQ(le64(file, 36), 40u);
    EXPECT_EQ(le32(file, 44), 0u);
    // The data chunk's own size field at 76 holds the same marker.
    EXPECT_EQ(le32(file, 76), 0xFFFFFFFFu);

    SF_INFO info;
    std::vector<int> got = read_with_libsndfile(path, info);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(info.frames, 40);
    EXPECT_EQ(got, left_justified(w.samples, 3));

    bw64::Reader r(path);
    EXPECT_EQ(r.frame_count(), 40u);
    ASSERT_TRUE(r.axml().has_value());
    EXPECT_EQ(r.axml()->xml, w.axml.xml);
    // The handed chunks survive promotion: LIST is still last.
    EXPECT_EQ(bw64::id_text(r.chunks().back().id), "LIST");
}

INSTANTIATE_TEST_SUITE_P(Thresholds, Rf64Promotion, testing::Values(360u, 400u),
                         [](const testing::TestParamInfo<uint64_t>& param_info) {
                             return "Threshold" + std::to_string(param_info.param);
                         });

TEST(Writer, StaysRiffJustBelowTheThreshold) {
    TempDir dir;
    const std::string path = dir.file("small.wav");
    bool promoted = true;
    // promoted starts true, so only the writer's answer can make the check pass; 100000 is far
    // above this file's size.
    write_file(path, bw64::PcmFormat{3, 48000, 24}, 40, bw64::WriterOptions{100000}, &promoted);
    EXPECT_FALSE(promoted);
    EXPECT_EQ(id_at(fixture::read_file(path), 0), "RIFF");
}

TEST(Writer, NeverReplacesAnExistingFile) {
    TempDir dir;
    const std::string path = dir.file("taken.wav");
    // The existing file must come through the failed constructor byte for byte.
    fixture::write_file(path, fixture::text("keep me"));
    EXPECT_THROW(bw64::Writer(path, bw64::PcmFormat{2, 48000, 16}), bw64::Error);
    EXPECT_EQ(fixture::read_file(path), fixture::text("keep me"));
}

TEST(Writer, RefusesAFolderThatDoesNotExist) {
    TempDir dir;
    // The writer creates no missing folders; the constructor throws instead.
    EXPECT_THROW(bw64::Writer(dir.file("no/such/folder.wav"), bw64::PcmFormat{2, 48000, 16}), bw64::Error);
}

TEST(Writer, RefusesUnsupportedWidths) {
    TempDir dir;
    // 8-bit samples and zero channels are both refused at construction.
    EXPECT_THROW(bw64::Writer(dir.file("a.wav"), bw64::PcmFormat{2, 48000, 8}), bw64::Error);
    EXPECT_THROW(bw64::Writer(dir.file("b.wav"), bw64::PcmFormat{0, 48000, 16}), bw64::Error);
}

// A file-size limit makes the system write short, as a full disk does.
TEST(Writer, AShortWriteIsAnError) {
    TempDir dir;
    const std::string path = dir.file("full.wav");
    // Made before the limit is lowered, so opening the file is not hit by it.
    bw64::Writer writer(path, bw64::PcmFormat{2, 48000, 16});
    Bytes block(std::size_t{64} * 1024, 1);

    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, which by default ends the process; with the
    // signal ignored the write comes back short or fails with EFBIG instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 16 KiB, a quarter of the 64 KiB block written below.
    small.rlim_cur = rlim_t{16} * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        // 16384 frames of 4 bytes (2 channels of 16 bits) make the whole 64 KiB block.
        writer.write_pcm(block.data(), block.size() / 4);
    } catch (const bw64::Error& e) {
        threw = true;
        EXPECT_NE(std::string(e.what()).find("full.wav"), std::string::npos) << e.what();
    }
    // Limit and handler are restored before the verdict, so later tests write without the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(threw);
}

// Writes a real file above 4 GiB. Slow and large, so only when asked: BW64_LARGE_TEST=1.
TEST(WriterLarge, PromotesAFileAbove4GiB) {
    // Any value of the variable runs the test; when it is unset the test is skipped.
    if (!std::getenv("BW64_LARGE_TEST")) GTEST_SKIP() << "set BW64_LARGE_TEST=1 to write a 4.1 GiB file";
    TempDir dir;
    const std::string path = dir.file("huge.wav");
    const bw64::PcmFormat format{2, 48000, 16};
    // 4,400,000,000 data bytes at 4 bytes a frame are 1.1 billion frames; the data alone passes
    // 2^32 = 4,294,967,296 bytes.
    const uint64_t frames = (4'400'000'000ull) / 4;
    std::vector<uint8_t> block(std::size_t{4} * 1024 * 1024);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
    {
        bw64::Writer writer(path, format);
        uint64_t left = frames;
        while (left) {
            // 1,048,576 frames per call: the 4 MiB block at 4 bytes a frame.
            uint64_t n = std::min<uint64_t>(left, block.size() / 4);
            ASSERT_EQ(writer.write_pcm(block.data(), n), n);
            left -= n;
        }
        writer.add_chunk(bw64::make_id("axml"), fixture::text("<adm/>"));
        writer.close();
        EXPECT_TRUE(writer.promoted_to_rf64());
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(static_cast<uint64_t>(info.frames), frames);
    sf_close(f);

    bw64::Reader r(path);
    EXPECT_EQ(r.frame_count(), frames);
    ASSERT_TRUE(r.axml().has_value());
    EXPECT_EQ(r.axml()->xml, fixture::text("<adm/>"));
}

}  // namespace
