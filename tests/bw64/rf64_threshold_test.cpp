// Where the writer turns to RF64: a RIFF size field holds at most 0xFFFFFFFE, because 0xFFFFFFFF is
// RF64's "size in ds64" marker. Every chunk is padded to an even size, so the largest RIFF form is
// 0xFFFFFFFE bytes and the next one, 0x100000000, is RF64; both are written into /dev/null (4 GiB
// of writes that cost no disk). A form of exactly the threshold is RF64, shown at a lowered
// threshold on a file that is read back.
#include <fcntl.h>
#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bw64/reader.h"
#include "bw64/writer.h"
#include "chunk_builder.h"
#include "temp_dir.h"

namespace {

const bw64::PcmFormat kMono24{1, 48000, 24};
constexpr uint64_t kHeaderAfterSizeField = 72;  // "WAVE", JUNK, fmt and the data chunk's header

struct Layout {
    uint64_t frames;
    std::size_t chunk_body;  // one chunk after the data
};

// Frames of 24-bit mono and the size of one trailing chunk that make the form exactly form_size
// bytes (counting the pad bytes of odd-sized data and chunk bodies); none for an odd size.
std::optional<Layout> layout_for(uint64_t form_size) {
    for (std::size_t body = 0; body < 16; ++body) {
        const uint64_t chunk = 8 + body + (body & 1);
        for (uint64_t pad = 0; pad < 2; ++pad) {
            const uint64_t data = form_size - kHeaderAfterSizeField - chunk - pad;
            if (data % 3 == 0 && (data & 1) == pad) return Layout{data / 3, body};
        }
    }
    return std::nullopt;
}

// Writes a file of that layout to `fd` through the writer and returns whether it became RF64.
bool write_layout(bw64::FileDescriptor fd, const Layout& layout, bw64::WriterOptions options) {
    bw64::Writer writer(std::move(fd), "boundary.wav", kMono24, options);
    std::vector<uint8_t> block(std::size_t{3} << 20, 0x5A);
    for (uint64_t left = layout.frames; left > 0;) {
        const uint64_t n = std::min<uint64_t>(left, block.size() / 3);
        EXPECT_EQ(writer.write_pcm(block.data(), n), n);
        left -= n;
    }
    writer.add_chunk(bw64::make_id("LIST"), std::vector<uint8_t>(layout.chunk_body, 'x'));
    writer.close();
    return writer.promoted_to_rf64();
}

class RealBoundary : public testing::TestWithParam<std::pair<uint64_t, bool>> {};

TEST_P(RealBoundary, FormSizeDecidesRiffOrRf64) {
    const auto [form_size, rf64] = GetParam();
    const auto layout = layout_for(form_size);
    ASSERT_TRUE(layout.has_value());
    bw64::FileDescriptor sink(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(sink.valid());
    EXPECT_EQ(write_layout(std::move(sink), *layout, {}), rf64);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealBoundary,
                         testing::Values(std::pair<uint64_t, bool>{0xFFFFFFFEu, false},
                                         std::pair<uint64_t, bool>{0x100000000u, true}),
                         [](const testing::TestParamInfo<std::pair<uint64_t, bool>>& param_info) {
                             return param_info.param.second ? std::string("NextEvenSizeIsRf64")
                                                            : std::string("LargestRiff");
                         });

// The same boundary with the threshold lowered to a small file's form size: that file is RF64
// that libsndfile and our reader read whole; with the threshold one byte higher it stays RIFF.
TEST(LoweredBoundary, AFormOfExactlyTheThresholdIsRf64) {
    const uint64_t form_size = 1000;
    const auto layout = layout_for(form_size);
    ASSERT_TRUE(layout.has_value());
    for (const auto& [threshold, rf64] : {std::pair<uint64_t, bool>{form_size, true}, {form_size + 1, false}}) {
        fixture::TempDir dir;
        const std::string path = dir.file("out.wav");
        bw64::FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        ASSERT_TRUE(fd.valid());
        EXPECT_EQ(write_layout(std::move(fd), *layout, bw64::WriterOptions{threshold}), rf64) << threshold;
        const fixture::Bytes file = fixture::read_file(path);
        ASSERT_EQ(file.size(), form_size + 8);
        EXPECT_EQ(fixture::id_at(file, 0), rf64 ? "RF64" : "RIFF") << threshold;

        SF_INFO info{};
        SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV);
        EXPECT_EQ(static_cast<uint64_t>(info.frames), layout->frames);
        sf_close(sound);
        EXPECT_EQ(bw64::Reader(path).frame_count(), layout->frames);
    }
}

}  // namespace
