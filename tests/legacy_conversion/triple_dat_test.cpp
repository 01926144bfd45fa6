// ConvertTDMtoWave: raw 16-bit TripleDAT audio in a 44-byte WAV header.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>

#include "aiff_test_files.h"
#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "message_box.h"
#include "triple_dat.h"

using namespace aiff_test;

namespace {

// Sample i of the raw file holds i (little-endian, as stored) so every frame names its sources.
Bytes raw_samples(size_t count) {
    Bytes b;
    for (size_t i = 0; i < count; ++i) fixture::put_le(b, static_cast<uint16_t>(i), 2);
    return b;
}

struct Converted {
    int32_t result;
    Bytes wav;
};

// The output is read, if it exists, before dir is removed on return.
Converted convert(const Bytes& raw, int32_t rate, int32_t channels) {
    fixture::TempDir dir;
    fixture::write_file(dir / "in.raw", raw);
    Converted c;
    c.result = ConvertTDMtoWave((dir / "in.raw").c_str(), (dir / "out.wav").c_str(), rate, 12345, channels);
    if (exists(dir / "out.wav")) c.wav = fixture::read_file(dir / "out.wav");
    return c;
}

// Checks a 44-byte header for 16-bit PCM: RIFF size is data_size + 36, byte rate is rate × 2 ×
// channels, block align is 2 × channels, and the file is exactly header plus data.
void expect_header(const Bytes& wav, uint32_t rate, uint16_t channels, uint32_t data_size) {
    ASSERT_EQ(wav.size(), 44u + data_size);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(read_le32(wav, 4), data_size + 36);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(read_le32(wav, 16), 16u);
    EXPECT_EQ(read_le16(wav, 20), 1);
    EXPECT_EQ(read_le16(wav, 22), channels);
    EXPECT_EQ(read_le32(wav, 24), rate);
    EXPECT_EQ(read_le32(wav, 28), rate * 2 * channels);
    EXPECT_EQ(read_le16(wav, 32), 2 * channels);
    EXPECT_EQ(read_le16(wav, 34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(read_le32(wav, 40), data_size);
}

// Samples are interleaved after the header, so frame f, channel c sits at offset 44 + (f ×
// channels + c) × 2.
uint16_t frame_sample(const Bytes& wav, size_t frame, unsigned channel, unsigned channels) {
    return read_le16(wav, 44 + (frame * channels + channel) * 2);
}

TEST(TripleDat, MonoIsCopiedUnchanged) {
    const Bytes raw = raw_samples(10000);
    const Converted c = convert(raw, 32000, 1);
    ASSERT_EQ(c.result, 1);
    expect_header(c.wav, 32000, 1, 20000);
    // 10000 samples give 20000 data bytes and a RIFF size of 20036.
    EXPECT_EQ(read_le32(c.wav, 4), 20036u);
    EXPECT_EQ(Bytes(c.wav.begin() + 44, c.wav.end()), raw);
}

TEST(TripleDat, StereoBlocksAreInterleavedAcrossTheBlockEdge) {
    const Converted c = convert(raw_samples(20000), 48000, 2);  // 10,000 frames: one pair + 1808 rest
    ASSERT_EQ(c.result, 1);
    expect_header(c.wav, 48000, 2, 40000);
    // The raw file holds 8192 left samples, then 8192 right, then the last 1808 left and 1808
    // right. So frame 8192 takes left from sample 16384 and right from 16384 + 1808 = 18192, and
    // frame 9999 takes 18191 and 19999.
    const struct {
        size_t frame;
        uint16_t left, right;
    } cases[] = {{0, 0, 8192}, {8191, 8191, 16383}, {8192, 16384, 18192}, {9999, 18191, 19999}};
    for (const auto& k : cases) {
        EXPECT_EQ(frame_sample(c.wav, k.frame, 0, 2), k.left) << k.frame;
        EXPECT_EQ(frame_sample(c.wav, k.frame, 1, 2), k.right) << k.frame;
    }
}

TEST(TripleDat, TrailingPartialFramesAreIgnored) {
    // A mono frame is 2 bytes and a stereo frame is 4. So 20001 bytes keep 20000, 40001 to 40003
    // keep 40000, and 1 or 3 bytes leave no whole frame.
    const struct {
        size_t bytes;
        int32_t channels;
        uint32_t data_size;
    } cases[] = {{20001, 1, 20000}, {1, 1, 0}, {40001, 2, 40000}, {40002, 2, 40000}, {40003, 2, 40000}, {3, 2, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bytes);
        Bytes raw = raw_samples(k.bytes / 2);
        // An odd byte count adds one extra byte after the whole samples.
        if (k.bytes % 2) raw.push_back(0xAB);
        const Converted c = convert(raw, 44100, k.channels);
        ASSERT_EQ(c.result, 1);
        expect_header(c.wav, 44100, static_cast<uint16_t>(k.channels == 2 ? 2 : 1), k.data_size);
    }
}

TEST(TripleDat, EveryChannelCountButTwoIsMono) {
    const Bytes raw = raw_samples(300);
    // Zero, six and negative counts all give a mono copy, just as 1 does.
    for (int32_t channels : {0, 1, 6, -2}) {
        const Converted c = convert(raw, 22050, channels);
        ASSERT_EQ(c.result, 1);
        expect_header(c.wav, 22050, 1, 600);
        EXPECT_EQ(Bytes(c.wav.begin() + 44, c.wav.end()), raw);
    }
}

TEST(TripleDat, EmptyInputGivesAHeaderOnly) {
    for (int32_t channels : {1, 2}) {
        // Empty input in either mode writes just the 44-byte header with data size 0.
        const Converted c = convert({}, 44100, channels);
        ASSERT_EQ(c.result, 1);
        expect_header(c.wav, 44100, static_cast<uint16_t>(channels), 0);
    }
}

TEST(TripleDat, UnopenableInputShowsItsMessage) {
    std::vector<std::pair<std::string, std::string>> shown;
    // The hook collects each caption and text instead of showing them.
    legacy_conversion::ScopedMessageHook hook(
        [&](const std::string& caption, const std::string& text) { shown.emplace_back(caption, text); });
    fixture::TempDir dir;
    EXPECT_EQ(ConvertTDMtoWave((dir / "missing").c_str(), (dir / "o.wav").c_str(), 44100, 0, 1), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "TripleDat file");
    EXPECT_EQ(shown[0].second, "Cannot Open TripleDat File");
    // Nothing is created in the folder when the input cannot be opened.
    EXPECT_TRUE(dir.entries().empty());
}

TEST(TripleDat, UncreatableOutputAndTheInputItselfAreRefused) {
    std::vector<std::string> shown;
    legacy_conversion::ScopedMessageHook hook(
        [&](const std::string& caption, const std::string& text) { shown.push_back(caption + "|" + text); });
    fixture::TempDir dir;
    const Bytes raw = raw_samples(100);
    fixture::write_file(dir / "in.raw", raw);
    EXPECT_EQ(ConvertTDMtoWave((dir / "in.raw").c_str(), (dir / "no/such/dir.wav").c_str(), 44100, 0, 1), 0);
    // An output equal to the input is refused like an output in a missing folder. Each refusal
    // shows one message with an empty caption, and the input keeps its bytes.
    EXPECT_EQ(ConvertTDMtoWave((dir / "in.raw").c_str(), (dir / "in.raw").c_str(), 44100, 0, 1), 0);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"|Error! Cannot Save Data to File", "|Error! Cannot Save Data to File"}));
    EXPECT_EQ(fixture::read_file(dir / "in.raw"), raw);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.raw"});
}

TEST(TripleDat, RatesTheHeaderCannotHoldAreRefused) {
    // 1073741824 is 2^30. In stereo its byte rate, rate × 4, would be 2^32, which does not fit in
    // 32 bits. Zero and negative rates must be refused too.
    for (int32_t rate : {0, -44100, 1073741824}) {
        const Converted c = convert(raw_samples(8), rate, 2);
        EXPECT_EQ(c.result, 0) << rate;
        EXPECT_TRUE(c.wav.empty());
    }
}

// A sparse input of just over 4 GiB holds more audio than a 32-bit data size can describe.
TEST(TripleDat, InputsTooLargeForThirtyTwoBitSizesAreRefused) {
    fixture::TempDir dir;
    const std::string in = dir / "huge.raw";
    {
        const int fd = ::open(in.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // 0xFFFFFFFF − 36 is the most data whose RIFF size, data + 36, still fits in 32 bits. The
        // file is 2 bytes larger, holding one mono sample more than fits.
        const bool sized = ::ftruncate(fd, 0xFFFFFFFFll - 36 + 2) == 0;
        ::close(fd);
        if (!sized) GTEST_SKIP() << "no sparse files here";
    }
    // The refusal's message is discarded.
    legacy_conversion::ScopedMessageHook quiet([](const std::string&, const std::string&) {});
    EXPECT_EQ(ConvertTDMtoWave(in.c_str(), (dir / "o.wav").c_str(), 44100, 0, 1), 0);
    EXPECT_FALSE(exists(dir / "o.wav"));
    // The largest input that fits is accepted by the size check (checked without writing 4 GiB).
    EXPECT_TRUE(legacy_conversion::tdm_wave_fits((0xFFFFFFFFull - 36) / 2, 44100, false));
    EXPECT_FALSE(legacy_conversion::tdm_wave_fits((0xFFFFFFFFull - 36) / 2 + 1, 44100, false));
    EXPECT_FALSE(legacy_conversion::tdm_wave_fits((0xFFFFFFFFull - 36) / 4 + 1, 44100, true));
}

[[noreturn]] void convert_with_file_size_limit(const std::string& in, const std::string& out) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Files may grow to 10000 bytes, well below the 80044 bytes that converting 40000 samples
    // needs.
    const rlimit limit{10000, 10000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // A plain hook is set rather than a scoped one, since the process ends right after the call.
    legacy_conversion::set_message_hook([](const std::string&, const std::string&) {});
    const int32_t result = ConvertTDMtoWave(in.c_str(), out.c_str(), 44100, 0, 2);
    // _Exit ends the child at once. Code 0 means the conversion reported failure and left no
    // output file.
    std::_Exit(result == 0 && !exists(out) ? 0 : 1);
}

TEST(TripleDat, AFailedWriteGivesZeroAndNoOutput) {
    fixture::TempDir dir;
    fixture::write_file(dir / "in.raw", raw_samples(40000));
    // EXPECT_EXIT runs the conversion in a child process, so the file size limit never applies to
    // the test process.
    EXPECT_EXIT(convert_with_file_size_limit(dir / "in.raw", dir / "o.wav"), ::testing::ExitedWithCode(0), "");
    // And in memory: every write position of a short stereo conversion fails cleanly.
    const Bytes raw = raw_samples(2 * 8192 + 20);
    // 16404 samples make 8202 stereo frames, a full 8192-frame pair plus 10, and 44 + 32808 =
    // 32852 output bytes. The cuts fall at the start, just before and at the end of the header,
    // and inside the data.
    for (uint64_t fail_at : {0ull, 43ull, 44ull, 20000ull, 32811ull}) {
        auto in = legacy_conversion::MemoryStream::reader(raw);
        auto out = legacy_conversion::MemoryStream::writer();
        out->fail_after_bytes(fail_at);
        EXPECT_FALSE(legacy_conversion::write_tdm_wave(*in, *out, 44100, raw.size() / 4, true)) << fail_at;
    }
}

TEST(TripleDat, ExportedOnlyUnderItsCppName) {
    const std::string library = std::string(TEST_BIN_DIR) + "/libVantrel.so";
    std::unique_ptr<void, int (*)(void*)> handle(::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL), ::dlclose);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    // The plain C name must not resolve; only the mangled C++ name for (const char*, const char*,
    // int, int, int) does.
    EXPECT_EQ(::dlsym(handle.get(), "ConvertTDMtoWave"), nullptr);
    using Fn = int32_t (*)(const char*, const char*, int32_t, int32_t, int32_t);
    auto convert = reinterpret_cast<Fn>(::dlsym(handle.get(), "_Z16ConvertTDMtoWavePKcS0_iii"));
    ASSERT_NE(convert, nullptr);
    fixture::TempDir dir;
    fixture::write_file(dir / "in.raw", raw_samples(4));
    EXPECT_EQ(convert((dir / "in.raw").c_str(), (dir / "o.wav").c_str(), 8000, 0, 1), 1);
    // Four samples give 8 data bytes plus the 44-byte header.
    EXPECT_EQ(fixture::read_file(dir / "o.wav").size(), 52u);
}

}  // namespace
