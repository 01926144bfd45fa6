// Outputs near the 32-bit RIFF limit: each export refuses exactly where its output would be longer
// than a RIFF size field can declare (length - 8 above 0xFFFFFFFF) and takes the largest output
// that fits. The inputs are sparse files: their headers declare gigabytes that are never written.
// An accepted job is shown by its start: under a 1 MiB file-size limit it is stopped by SIGXFSZ
// while writing; a refused one returns 0 before creating anything.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>

#include "legacy_conversion/exports.h"
#include "legacy_test_support.h"

using namespace fixture;
using namespace legacy_test;

namespace {

constexpr uint64_t kLongest = 0xFFFFFFFFull + 8;  // the longest RIFF file, size field 0xFFFFFFFF
constexpr uint64_t kBext = 8 + 604;               // a stamped bext chunk
constexpr uint64_t kFmt = 8 + 16;

struct Piece {
    uint64_t at;
    Bytes bytes;
};

// A file of `length` bytes of which only the pieces are written; the rest is a hole of zeros.
void sparse_file(const std::string& path, uint64_t length, const std::vector<Piece>& pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
    for (const auto& p : pieces)
        ASSERT_EQ(::pwrite(fd, p.bytes.data(), p.bytes.size(), static_cast<off_t>(p.at)),
                  static_cast<ssize_t>(p.bytes.size()));
    ASSERT_EQ(::close(fd), 0);
}

Bytes header(const char* id, uint32_t size, bool big_endian = false) {
    Bytes b = text(id);
    append(b, big_endian ? be32(size) : le32(size));
    return b;
}

uint32_t clamp32(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFF)); }

// RIFF header and the given chunks, the last one declaring `last_size` body bytes left as a hole.
void sparse_wave(const std::string& path, const std::vector<Chunk>& chunks, const char* last_id, uint64_t last_size) {
    Bytes head;
    for (const auto& c : chunks) put_chunk(head, c, false);
    append(head, header(last_id, static_cast<uint32_t>(last_size)));
    const uint64_t length = 12 + head.size() + last_size + (last_size & 1);
    sparse_file(path, length, {{0, cat(header("RIFF", clamp32(length - 8)), text("WAVE"), head)}});
}

// 8-bit AIFF of `channels` channels whose sound data holds `bytes` bytes, left as a hole.
void sparse_aiff(const std::string& path, uint16_t channels, uint64_t bytes) {
    const uint64_t ssnd = 8 + bytes;
    Bytes head = cat(header("COMM", 18, true), comm_body(channels, static_cast<uint32_t>(bytes / channels), 8, 44100),
                     header("SSND", static_cast<uint32_t>(ssnd), true), Bytes(8, 0));
    const uint64_t length = 12 + head.size() + bytes + (ssnd & 1);
    sparse_file(path, length, {{0, cat(header("FORM", clamp32(length - 8), true), text("AIFF"), head)}});
}

struct LimitCase {
    std::string name;
    bool accepted;
    std::function<void(const fixture::TempDir&)> make;
    std::function<int32_t(const fixture::TempDir&)> run;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

int32_t split(const fixture::TempDir& d) {
    return SplitWave((d / "in.wav").c_str(), (d / "l.wav").c_str(), (d / "r.wav").c_str());
}
int32_t bwf(const fixture::TempDir& d) { return ConvertWAV2BWF((d / "in.wav").c_str(), (d / "out.wav").c_str()); }
int32_t combine(const fixture::TempDir& d, int32_t prefer_right) {
    return CombineWave((d / "out.wav").c_str(), prefer_right, (d / "left.wav").c_str(), (d / "right.wav").c_str());
}
int32_t aiff_convert(const fixture::TempDir& d) {
    return ConvertAIFF2WAVE((d / "in.aiff").c_str(), (d / "out.wav").c_str());
}
int32_t aiff_split(const fixture::TempDir& d) {
    return SplitAIFF2WAVE((d / "in.aiff").c_str(), (d / "l.wav").c_str(), (d / "r.wav").c_str());
}
int32_t aiff_split_aiff(const fixture::TempDir& d) {
    return SplitAIFF2AIFF((d / "in.aiff").c_str(), (d / "l.aiff").c_str(), (d / "r.aiff").c_str());
}
int32_t tdm(const fixture::TempDir& d, int32_t channels) {
    return ConvertTDMtoWave((d / "in.tdm").c_str(), (d / "out.wav").c_str(), 48000, 0, channels);
}

std::vector<LimitCase> cases() {
    std::vector<LimitCase> cases;
    const auto add = [&](std::string name, bool accepted, std::function<void(const fixture::TempDir&)> make,
                         std::function<int32_t(const fixture::TempDir&)> run) {
        cases.push_back({std::move(name), accepted, std::move(make), std::move(run)});
    };

    // SplitWave: each output is about half the input, so only carried chunks can reach the limit.
    // 16-bit stereo data of almost 4 GiB gives two outputs of about 2 GiB.
    for (uint64_t data : {4294966644ull, 4294966648ull, 0xFFFFFFFCull})
        add(
            "SplitWaveData" + std::to_string(data), true,
            [=](const fixture::TempDir& d) {
                sparse_wave(d / "in.wav", {chunk("fmt ", fmt_body(2, 48000, 16))}, "data", data);
            },
            split);
    // A DISP chunk after 4 data bytes: the output holds bext, fmt, 2 data bytes and the DISP chunk.
    const uint64_t disp_max = kLongest - (12 + kBext + kFmt + 8 + 2 + 8) - 1;  // even
    for (uint64_t disp : {disp_max - 1, disp_max, disp_max + 1})
        add(
            "SplitWaveDisp" + std::to_string(disp), disp <= disp_max,
            [=](const fixture::TempDir& d) {
                sparse_wave(d / "in.wav", {chunk("fmt ", fmt_body(2, 48000, 16)), chunk("data", Bytes(4))}, "DISP",
                            disp);
            },
            split);

    // ConvertWAV2BWF: the output of an input with a bext chunk is exactly as long as the input; one
    // without gets a stamped chunk. Both give the same output length for the same data size.
    const uint64_t data_max = kLongest - (12 + kBext + kFmt + 8) - 1;  // even
    for (bool has_bext : {true, false})
        for (uint64_t data : {data_max - 1, data_max, data_max + 1}) {
            std::vector<Chunk> head;
            if (has_bext) head.push_back(chunk("bext", Bytes(604, 0x20)));
            head.push_back(chunk("fmt ", fmt_body(1, 48000, 8)));
            add(
                std::string(has_bext ? "Bwf" : "BwfStamped") + std::to_string(data), data <= data_max,
                [=](const fixture::TempDir& d) { sparse_wave(d / "in.wav", head, "data", data); }, bwf);
        }

    // CombineWave: 8-bit mono inputs, the right one a single frame padded with silence. The limit
    // counts the bext chunk the output carries, not the larger one it leaves behind.
    const uint64_t frames_max = (kLongest - (12 + kBext + kFmt + 8)) / 2;
    for (uint64_t frames : {frames_max, frames_max + 1})
        for (int32_t prefer_right : {0, 1})
            add(
                "Combine" + std::to_string(frames) + (prefer_right ? "RightBext" : "LeftBext"),
                frames <= frames_max && prefer_right == 0,
                [=](const fixture::TempDir& d) {
                    sparse_wave(d / "left.wav", {chunk("bext", Bytes(604)), chunk("fmt ", fmt_body(1, 48000, 8))},
                                "data", frames);
                    write_file(d / "right.wav", riff({chunk("bext", Bytes(606)), chunk("fmt ", fmt_body(1, 48000, 8)),
                                                      chunk("data", Bytes(1))}));
                },
                [=](const fixture::TempDir& d) { return combine(d, prefer_right); });

    // ConvertAIFF2WAVE: RIFF, bext, fmt, data and its pad byte.
    for (uint64_t bytes : {data_max - 1, data_max, data_max + 1})
        add(
            "AiffConvert" + std::to_string(bytes), bytes <= data_max,
            [=](const fixture::TempDir& d) { sparse_aiff(d / "in.aiff", 1, bytes); }, aiff_convert);
    // The AIFF splitters halve the largest sound data an AIFF can declare: always within the limit.
    const uint64_t largest_sound = 0xFFFFFFFFull - 8 - 1;  // even, so both channels have whole frames
    add(
        "AiffSplitLargest", true, [=](const fixture::TempDir& d) { sparse_aiff(d / "in.aiff", 2, largest_sound); },
        aiff_split);
    add(
        "AiffSplitAiffLargest", true, [=](const fixture::TempDir& d) { sparse_aiff(d / "in.aiff", 2, largest_sound); },
        aiff_split_aiff);

    // ConvertTDMtoWave: a 44-byte header and whole frames; a trailing partial frame is ignored.
    const uint64_t tdm_max = kLongest - 44 - 1;  // even
    for (uint64_t length : {tdm_max, tdm_max + 1, tdm_max + 2})
        add(
            "TdmMono" + std::to_string(length), length <= tdm_max + 1,
            [=](const fixture::TempDir& d) { sparse_file(d / "in.tdm", length, {}); },
            [](const fixture::TempDir& d) { return tdm(d, 1); });
    const uint64_t tdm_stereo_max = tdm_max / 4 * 4;
    for (uint64_t length : {tdm_stereo_max + 3, tdm_stereo_max + 4})
        add(
            "TdmStereo" + std::to_string(length), length <= tdm_stereo_max + 3,
            [=](const fixture::TempDir& d) { sparse_file(d / "in.tdm", length, {}); },
            [](const fixture::TempDir& d) { return tdm(d, 2); });
    return cases;
}

class SizeLimits : public ::testing::TestWithParam<LimitCase> {};

// Runs the job with writes limited to 1 MiB per file and SIGXFSZ at its default action.
[[noreturn]] void run_until_the_file_size_limit(const LimitCase& c, const fixture::TempDir& dir) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 1 << 20;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(c.run(dir) == 0 ? 10 : 11);
}

TEST_P(SizeLimits, RefusedExactlyWhereTheOutputWouldNotFit) {
    const LimitCase& c = GetParam();
    fixture::TempDir dir;
    c.make(dir);
    const auto inputs = dir.entries();
    if (c.accepted) {
        EXPECT_EXIT(run_until_the_file_size_limit(c, dir), ::testing::KilledBySignal(SIGXFSZ), "");
    } else {
        EXPECT_EQ(c.run(dir), 0);
        EXPECT_EQ(dir.entries(), inputs);
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, SizeLimits, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<LimitCase>& param_info) { return param_info.param.name; });

}  // namespace
