// An MPEG stream without a length header: libsndfile only estimates its frames when it opens it,
// and the decode may end short of the estimate. That end is the stream's end, not damage: every
// operation reads it whole and writes exactly the frames it decodes.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "operation_support.h"

namespace {

using namespace ops_test;

// The frames libsndfile actually decodes, and the count it gave when it opened the file.
struct DecodedLength {
    sf_count_t decoded = 0;
    sf_count_t estimated = 0;
};

DecodedLength decode(const std::string& path) {
    DecodedLength length;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return length;
    length.estimated = info.frames;
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    for (sf_count_t got; (got = sf_readf_float(file, block.data(), 4096)) > 0;) length.decoded += got;
    sf_close(file);
    return length;
}

TEST(EstimatedLength, AnMpegStreamWithoutLengthHeaderIsReadWhole) {
    if (run("ffmpeg -hide_banner -encoders | grep -q libmp3lame") != 0) GTEST_SKIP() << "no MP3 encoder";
    fixture::TempDir dir;
    const std::string mp3 = dir.file("tone.mp3");
    ASSERT_EQ(run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=3.3 -ac 2 -ar 44100 "
                  "-c:a libmp3lame -b:a 128k -write_xing 0 " +
                  quoted(mp3)),
              0);
    const DecodedLength length = decode(mp3);
    ASSERT_GT(length.decoded, 0);
    ASSERT_LT(length.decoded, length.estimated) << "the estimate must run past the decode for this test";

    {
        Context ctx;
        ASSERT_EQ(ctx.input(mp3), 1);
        ctx.output(dir.file("L.wav"));
        ctx.output(dir.file("R.wav"));
        ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    }
    {
        Context ctx;
        ASSERT_EQ(ctx.input(mp3), 1);
        ASSERT_EQ(ctx.input(mp3), 1);
        ctx.output(dir.file("four.wav"));
        ASSERT_EQ(dsp_sc_do_combine(ctx.handle()), 1) << ctx.error();
    }
    {
        Context ctx;
        ASSERT_EQ(ctx.input(mp3), 1);
        dsp_sc_adj_output_format(ctx.handle(), ctx.output(dir.file("48k.wav")), 2, 16, 48000, 0);
        ASSERT_EQ(dsp_sc_do_convert(ctx.handle()), 1) << ctx.error();
    }
    for (const char* name : {"L.wav", "R.wav", "four.wav"})
        EXPECT_EQ(read_sound(dir.file(name)).frames(), length.decoded) << name;
    EXPECT_NEAR(static_cast<double>(read_sound(dir.file("48k.wav")).frames()),
                std::round(static_cast<double>(length.decoded) * 48000.0 / 44100.0), 1.0);
}

}  // namespace
