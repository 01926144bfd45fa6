// The sound-file handle and the audio-format descriptor.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "chunk_builder.h"
#include "sndfile_ref.h"
#include "temp_dir.h"

namespace {

using talvorn::audio_format;
using talvorn::dspfile::SNDFILE_ref;

TEST(SampleKind, FollowsTheEncodingTable) {
    struct Row {
        int encoding, bits;
        bool is_float;
    };
    for (auto r :
         {Row{0x01, 8, false},  Row{0x05, 8, false},  Row{0x50, 8, false},  Row{0x02, 16, false}, Row{0x40, 16, false},
          Row{0x41, 16, false}, Row{0x51, 16, false}, Row{0x70, 16, false}, Row{0x03, 24, false}, Row{0x42, 24, false},
          Row{0x71, 24, false}, Row{0x72, 24, false}, Row{0x04, 32, false}, Row{0x73, 32, false}, Row{0x07, 64, true},
          Row{0x43, 64, true},  Row{0x06, 32, true},  Row{0x10, 32, true},  Row{0x11, 32, true},  Row{0x12, 32, true},
          Row{0x20, 32, true},  Row{0x60, 32, true},  Row{0x00, 32, true},  Row{0xFFFF, 32, true}}) {
        auto kind = talvorn::sample_kind_of(SF_FORMAT_WAV | r.encoding);
        EXPECT_EQ(kind.bits, r.bits) << std::hex << r.encoding;
        EXPECT_EQ(kind.is_float, r.is_float) << std::hex << r.encoding;
    }
}

TEST(AudioFormat, DefaultIsEmptyAndInterleaved) {
    audio_format f;
    EXPECT_EQ(f.frames, 0);
    EXPECT_EQ(f.channels, 0);
    EXPECT_FALSE(f.is_float);
    EXPECT_TRUE(f.interleaved);
    EXPECT_TRUE(f.layout.empty());
}

TEST(AudioFormat, LayoutInterleavedAndPlanar) {
    audio_format f;
    f.frames = 100;
    f.set_channels(2);
    ASSERT_EQ(f.layout.size(), 2u);
    EXPECT_EQ(f.layout[0].offset, 0);
    EXPECT_EQ(f.layout[0].count, 100);
    EXPECT_EQ(f.layout[0].stride, 2);
    EXPECT_EQ(f.layout[1].offset, 1);
    EXPECT_EQ(f.layout[1].stride, 2);

    f.interleaved = false;
    f.rebuild_layout();
    EXPECT_EQ(f.layout[0].offset, 0);
    EXPECT_EQ(f.layout[0].stride, 1);
    EXPECT_EQ(f.layout[1].offset, 100);
    EXPECT_EQ(f.layout[1].count, 100);
    EXPECT_EQ(f.layout[1].stride, 1);

    f.set_channels(0);
    EXPECT_TRUE(f.layout.empty());
    f.set_channels(-3);
    EXPECT_TRUE(f.layout.empty());
}

TEST(AudioFormat, PlanarOffsetIsA32BitProduct) {
    audio_format f;
    f.frames = 0x40000000;
    f.interleaved = false;
    f.set_channels(5);
    EXPECT_EQ(f.layout[4].offset, 0);          // 4 * 2^30 wraps to 0
    EXPECT_EQ(f.layout[2].offset, INT32_MIN);  // 2 * 2^30
}

TEST(SndfileRef, EmptyHolderGivesZeroes) {
    talvorn::dspfile::SndfileHandle none;
    EXPECT_EQ(talvorn::dspfile::channels(none), 0);
    EXPECT_EQ(talvorn::dspfile::samplerate(none), 0);
    auto f = talvorn::dspfile::make_audio_format(none);
    EXPECT_EQ(f.channels, 0);
    EXPECT_TRUE(f.layout.empty());
}

TEST(SndfileRef, FramesAreKeptModulo2To32) {
    SNDFILE_ref ref;
    ref.info.frames = (sf_count_t{1} << 32) + 5;
    ref.info.channels = 2;
    ref.info.samplerate = 48000;
    ref.info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    auto f = ref.make_audio_format();
    EXPECT_EQ(f.frames, 5);
    EXPECT_EQ(f.bits, 24);
    EXPECT_FALSE(f.is_float);
    EXPECT_EQ(f.layout.size(), 2u);
}

TEST(SndfileRef, WritesReadsAndDescribesAFile) {
    fixture::TempDir folder;
    auto path = folder.file("tone.wav");
    auto out = SNDFILE_ref::open_write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100);
    ASSERT_TRUE(out->is_open()) << out->strerror();
    std::vector<short> frames(std::size_t{2} * 1000, 1234);
    EXPECT_EQ(out->writef_short(frames.data(), 1000), 1000);
    // Nothing stands under the target's name before the file is complete.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(out->close()) << out->close_error();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "temporary file left";

    auto in = SNDFILE_ref::open_read(path);
    ASSERT_TRUE(in->is_open());
    auto f = in->make_audio_format();
    EXPECT_EQ(f.frames, 1000);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplerate, 44100);
    EXPECT_EQ(f.bits, 16);
    std::vector<float> buffer(600);
    EXPECT_EQ(in->read_float(buffer), 600);
    EXPECT_TRUE(in->rewind());
    EXPECT_EQ(in->read_float(buffer), 600);
    EXPECT_TRUE(in->close());
    EXPECT_FALSE(in->is_open());
    EXPECT_EQ(in->channels(), 2) << "a closed file keeps its info";
}

TEST(SndfileRef, ReplacingAHolderClosesTheEarlierFile) {
    fixture::TempDir folder;
    talvorn::dspfile::SndfileHandle holder =
        SNDFILE_ref::open_write(folder.file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
    ASSERT_TRUE(holder->is_open());
    holder = SNDFILE_ref::open_write(folder.file("b.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
    EXPECT_TRUE(std::filesystem::exists(folder.file("a.wav")));
    EXPECT_TRUE(holder->is_open());
    holder.reset();
    EXPECT_TRUE(std::filesystem::exists(folder.file("b.wav")));
}

TEST(SndfileRef, AnExistingTargetStaysUntilTheNewFileIsComplete) {
    fixture::TempDir folder;
    auto path = folder.file("keep.wav");
    fixture::write_file(path, fixture::text("original"));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    auto out = SNDFILE_ref::open_write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
    ASSERT_TRUE(out->is_open());
    EXPECT_EQ(fixture::read_file(path), fixture::text("original"));
    short silence[10] = {};
    out->writef_short(silence, 10);
    ASSERT_TRUE(out->close());
    auto in = SNDFILE_ref::open_read(path);
    ASSERT_TRUE(in->is_open());
    EXPECT_EQ(in->info.frames, 10);
    EXPECT_EQ(
        std::filesystem::status(path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read)
        << "the replaced file keeps its permissions";
}

TEST(SndfileRef, WritingThroughALinkReplacesTheLinkedFile) {
    fixture::TempDir folder;
    fixture::write_file(folder.file("real.wav"), fixture::text("old"));
    std::filesystem::create_symlink(folder.file("real.wav"), folder.file("link.wav"));
    auto out = SNDFILE_ref::open_write(folder.file("link.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
    ASSERT_TRUE(out->is_open());
    ASSERT_TRUE(out->close());
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.wav")));
    EXPECT_GT(std::filesystem::file_size(folder.file("real.wav")), 40u);
}

TEST(SndfileRef, AFailedOpenSaysWhy) {
    auto out = SNDFILE_ref::open_write("/nonexistent-folder/x.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
    EXPECT_FALSE(out->is_open());
    EXPECT_NE(out->strerror().find("No such file or directory"), std::string::npos) << out->strerror();
    EXPECT_TRUE(out->close());

    fixture::TempDir folder;
    auto refused = SNDFILE_ref::open_write(folder.file("x.wav"), SF_FORMAT_WAV | SF_FORMAT_VORBIS, 1, 8000);
    EXPECT_FALSE(refused->is_open());
    EXPECT_FALSE(refused->strerror().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0) << "temporary file left";

    auto missing = SNDFILE_ref::open_read(folder.file("none.wav"));
    EXPECT_FALSE(missing->is_open());
    EXPECT_FALSE(missing->strerror().empty());
}

TEST(SndfileRef, AShortWriteFailsTheCloseOnADevice) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto out = SNDFILE_ref::open_write("/dev/full", SF_FORMAT_RAW | SF_FORMAT_PCM_16, 1, 8000);
    ASSERT_TRUE(out->is_open()) << out->strerror();
    std::vector<short> samples(100000, 7);
    out->writef_short(samples.data(), static_cast<sf_count_t>(samples.size()));
    EXPECT_TRUE(out->write_fell_short());
    EXPECT_FALSE(out->close());
    EXPECT_FALSE(out->close_error().empty());
}

TEST(SndfileRef, AShortWriteLeavesTheTargetAsItWas) {
    fixture::TempDir folder;
    auto path = folder.file("input.wav");
    fixture::write_file(path, fixture::text("precious"));
    // A file-size limit makes every write past 64 KiB fail, as a full disk would.
    struct rlimit old_limit {};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old_limit;
    limit.rlim_cur = 65536;
    setrlimit(RLIMIT_FSIZE, &limit);

    auto out = SNDFILE_ref::open_write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
    bool opened = out->is_open();
    std::vector<short> samples(200000, 7);
    out->writef_short(samples.data(), static_cast<sf_count_t>(samples.size()));
    bool closed = out->close();

    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(closed);
    EXPECT_EQ(fixture::read_file(path), fixture::text("precious"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "temporary file left";
}

TEST(FormatCheck, AnswersLikeLibsndfile) {
    EXPECT_NE(talvorn::dspfile::format_check(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100), 0);
    EXPECT_EQ(talvorn::dspfile::format_check(SF_FORMAT_WAV | SF_FORMAT_ALAC_16, 2, 44100), 0);
    EXPECT_EQ(talvorn::dspfile::format_check(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 44100), 0);
}

}  // namespace
