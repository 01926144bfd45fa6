// libsndfile writing through the 1 MiB buffer gives the file, byte for byte, that libsndfile gives
// writing to the descriptor itself, for every container and codec (their headers are written with
// seeks and rewritten at the close), in calls small and large; and a write that fails is seen by
// the call that made it, with the system's reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "operation_support.h"
#include "write_buffer.h"

using namespace ops_test;

namespace {

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// libsndfile stamps a float file's PEAK chunk with the time of its close; two files closed in
// different seconds differ only there.
std::string without_peak_time(std::string bytes) {
    for (std::size_t at = bytes.find("PEAK"); at != std::string::npos; at = bytes.find("PEAK", at + 4))
        if (at + 16 <= bytes.size()) bytes.replace(at + 12, 4, 4, '\0');
    return bytes;
}

struct FormatCase {
    const char* name;
    int format;
    int channels;
    int raw_width;  // bytes per sample for a raw write, 0 for codecs that take none
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// Frames per call: single frames, libsndfile's own piece size and around it, and (six channels of
// 65536 frames) more than the buffer holds in one call. Fewer than 300,000 frames in all:
// libsndfile 1.0.35 overflows a heap buffer closing a longer ALAC file written in several calls.
const std::vector<long> kCallFrames = {1, 7, 1000, 2730, 2731, 4096, 65536, 3, 44100};

int open_file(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

// Writes the same noise in the same calls; `after_call` runs after each call, as the library's own
// holder flushes after each. Plain encodings begin with a raw block, which libsndfile passes on
// whole (larger than its own pieces) right behind the header it holds since the open.
void write_noise(SNDFILE* file, const FormatCase& p, const std::function<bool()>& after_call) {
    if (p.raw_width > 0) {
        std::vector<unsigned char> raw(static_cast<std::size_t>(100000 * p.channels * p.raw_width));
        for (std::size_t k = 0; k < raw.size(); ++k)
            raw[k] = static_cast<unsigned char>(noise(static_cast<long>(k), 0));
        const auto bytes = static_cast<sf_count_t>(raw.size());
        ASSERT_EQ(sf_write_raw(file, raw.data(), bytes), bytes);
        ASSERT_TRUE(after_call());
    }
    long frame = 0;
    for (long frames : kCallFrames) {
        std::vector<int> block(static_cast<std::size_t>(frames * p.channels));
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < p.channels; ++c)
                block[static_cast<std::size_t>(f * p.channels + c)] = noise(frame + f, c);
        ASSERT_EQ(sf_writef_int(file, block.data(), frames), frames);
        ASSERT_TRUE(after_call());
        frame += frames;
    }
}

class WriteBuffer : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WriteBuffer, WritesTheBytesLibsndfileWritesItself) {
    const FormatCase& p = GetParam();
    fixture::TempDir dir;
    const std::string direct_path = dir.file("direct"), buffered_path = dir.file("buffered");
    SF_INFO info{0, 48000, p.channels, p.format, 0, 0};
    ASSERT_TRUE(sf_format_check(&info));

    SNDFILE* direct = sf_open_fd(open_file(direct_path), SFM_WRITE, &info, SF_TRUE);
    ASSERT_NE(direct, nullptr) << sf_strerror(nullptr);
    write_noise(direct, p, [] { return true; });
    ASSERT_EQ(sf_close(direct), 0);

    info = SF_INFO{0, 48000, p.channels, p.format, 0, 0};
    talvorn::dspfile::WriteBuffer buffer(open_file(buffered_path));
    SNDFILE* buffered = sf_open_virtual(talvorn::dspfile::WriteBuffer::callbacks(), SFM_WRITE, &info, &buffer);
    ASSERT_NE(buffered, nullptr) << sf_strerror(nullptr);
    write_noise(buffered, p, [&] { return buffer.flush(); });
    ASSERT_EQ(sf_close(buffered), 0);
    ASSERT_TRUE(buffer.finish()) << buffer.error_text();

    const std::string expected = without_peak_time(read_bytes(direct_path));
    const std::string written = without_peak_time(read_bytes(buffered_path));
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "the buffered file differs";
}

INSTANTIATE_TEST_SUITE_P(Formats, WriteBuffer,
                         ::testing::Values(FormatCase{"Wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2},
                                           FormatCase{"Wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 3},
                                           FormatCase{"WavFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 0},
                                           FormatCase{"WavexSixChannels", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, 3},
                                           FormatCase{"Rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 3},
                                           FormatCase{"W64", SF_FORMAT_W64 | SF_FORMAT_PCM_32, 2, 4},
                                           FormatCase{"Aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 3, 3},
                                           FormatCase{"Caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 2, 2},
                                           FormatCase{"CafAlac", SF_FORMAT_CAF | SF_FORMAT_ALAC_24, 2, 0},
                                           FormatCase{"Au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, 2},
                                           FormatCase{"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 0},
                                           FormatCase{"Mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 0}),
                         [](const ::testing::TestParamInfo<FormatCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Under a file-size limit the write that crosses it fails in that call, as a direct write would,
// and nothing more is written.
TEST(WriteBufferFailure, AWriteThatFailsIsSeenByItsCallWithTheSystemsReason) {
    fixture::TempDir dir;
    const std::string path = dir.file("limited.wav");
    const std::string report = in_child_with_file_limit(rlim_t{100} * 1000, [&] {
        SF_INFO info{0, 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0, 0};
        talvorn::dspfile::WriteBuffer buffer(open_file(path));
        SNDFILE* file = sf_open_virtual(talvorn::dspfile::WriteBuffer::callbacks(), SFM_WRITE, &info, &buffer);
        if (file == nullptr) return std::string("no file");
        std::vector<int> block(std::size_t{2} * 10000);
        std::string calls;
        for (int call = 0; call < 4; ++call) {  // 60,000 bytes each: the second crosses the limit
            const bool whole = sf_writef_int(file, block.data(), 10000) == 10000 && buffer.flush();
            calls += whole ? "+" : "-";
        }
        sf_close(file);
        return calls + " " + std::to_string(buffer.finish()) + " " + buffer.error_text();
    });
    EXPECT_EQ(report, "+--- 0 System error : File too large.");
    EXPECT_LE(fs::file_size(path), 100u * 1000u);
}

}  // namespace
