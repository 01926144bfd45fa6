// The sound-file handle and the audio-format descriptor.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chunk_builder.h"
#include "output_commit/output_set.h"
#include "sndfile_ref.h"
#include "temp_dir.h"

namespace {

using talvorn::audio_format;
using talvorn::dspfile::SNDFILE_ref;

// Each row pairs a libsndfile encoding with the sample width and float flag that sample_kind_of
// must report. The 0x00 and 0xFFFF rows show that an encoding outside the table falls to 32-bit
// float.
TEST(SampleKind, FollowsTheEncodingTable) {
    struct Row {
        int encoding, bits;
        bool is_float;
    };
    for (auto r : {Row{SF_FORMAT_PCM_S8, 8, false},
                   Row{SF_FORMAT_PCM_U8, 8, false},
                   Row{SF_FORMAT_DPCM_8, 8, false},
                   Row{SF_FORMAT_PCM_16, 16, false},
                   Row{SF_FORMAT_DWVW_12, 16, false},
                   Row{SF_FORMAT_DWVW_16, 16, false},
                   Row{SF_FORMAT_DPCM_16, 16, false},
                   Row{SF_FORMAT_ALAC_16, 16, false},
                   Row{SF_FORMAT_PCM_24, 24, false},
                   Row{SF_FORMAT_DWVW_24, 24, false},
                   Row{SF_FORMAT_ALAC_20, 24, false},
                   Row{SF_FORMAT_ALAC_24, 24, false},
                   Row{SF_FORMAT_PCM_32, 32, false},
                   Row{SF_FORMAT_ALAC_32, 32, false},
                   Row{SF_FORMAT_DOUBLE, 64, true},
                   Row{SF_FORMAT_DWVW_N, 64, true},
                   Row{SF_FORMAT_FLOAT, 32, true},
                   Row{SF_FORMAT_ULAW, 32, true},
                   Row{SF_FORMAT_ALAW, 32, true},
                   Row{SF_FORMAT_IMA_ADPCM, 32, true},
                   Row{SF_FORMAT_GSM610, 32, true},
                   Row{SF_FORMAT_VORBIS, 32, true},
                   Row{0x00, 32, true},
                   Row{0xFFFF, 32, true}}) {
        // Each encoding is joined with SF_FORMAT_WAV, as a real file's format word would carry it,
        // so the container bits sit beside the encoding bits being classified.
        auto kind = talvorn::sample_kind_of(SF_FORMAT_WAV | r.encoding);
        // On failure the encoding is printed in hex, the notation of the libsndfile constants, so
        // the failing row is easy to find.
        EXPECT_EQ(kind.bits, r.bits) << std::hex << r.encoding;
        EXPECT_EQ(kind.is_float, r.is_float) << std::hex << r.encoding;
    }
}

// A default audio_format describes no audio: zero frames and channels, integer samples,
// interleaved, and no per-channel layout entries.
TEST(AudioFormat, DefaultIsEmptyAndInterleaved) {
    audio_format f;
    EXPECT_EQ(f.frames, 0);
    EXPECT_EQ(f.channels, 0);
    EXPECT_FALSE(f.is_float);
    EXPECT_TRUE(f.interleaved);
    EXPECT_TRUE(f.layout.empty());
}

// Interleaved, channel c starts at offset c with stride equal to the channel count. Planar, it
// starts at c × frames with stride 1. With 100 frames and 2 channels, channel 1 sits at offset 1
// with stride 2, then at offset 100 with stride 1.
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
    // The layout is rebuilt explicitly after the flag changes, so it describes the planar
    // arrangement before it is checked.
    f.rebuild_layout();
    EXPECT_EQ(f.layout[0].offset, 0);
    EXPECT_EQ(f.layout[0].stride, 1);
    EXPECT_EQ(f.layout[1].offset, 100);
    EXPECT_EQ(f.layout[1].count, 100);
    EXPECT_EQ(f.layout[1].stride, 1);

    // A channel count of zero or below yields an empty layout, not entries with a negative count.
    f.set_channels(0);
    EXPECT_TRUE(f.layout.empty());
    f.set_channels(-3);
    EXPECT_TRUE(f.layout.empty());
}

TEST(AudioFormat, PlanarOffsetIsA32BitProduct) {
    audio_format f;
    // 0x40000000 is 2^30, so channel index × frames reaches 2^31 at channel 2 and 2^32 at channel
    // 4. This shows the offset kept in 32 bits.
    f.frames = 0x40000000;
    f.interleaved = false;
    f.set_channels(5);
    EXPECT_EQ(f.layout[4].offset, 0);          // 4 * 2^30 wraps to 0
    EXPECT_EQ(f.layout[2].offset, INT32_MIN);  // 2 * 2^30
}

// An empty SndfileHandle holds no file. The free helpers answer zero channels, zero rate and an
// empty format rather than dereferencing it.
TEST(SndfileRef, EmptyHolderGivesZeroes) {
    talvorn::dspfile::SndfileHandle none;
    EXPECT_EQ(talvorn::dspfile::channels(none), 0);
    EXPECT_EQ(talvorn::dspfile::samplerate(none), 0);
    auto f = talvorn::dspfile::make_audio_format(none);
    EXPECT_EQ(f.channels, 0);
    EXPECT_TRUE(f.layout.empty());
}

TEST(SndfileRef, FramesAreKeptModulo2To32) {
    SF_INFO info{};
    // 2^32 + 5 frames is stored as 5, the count kept modulo 2^32. The bit width and float flag
    // come from the PCM_24 encoding, as in the sample-kind table.
    info.frames = (sf_count_t{1} << 32) + 5;
    info.channels = 2;
    info.samplerate = 48000;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    auto f = talvorn::dspfile::make_audio_format(info);
    EXPECT_EQ(f.frames, 5);
    EXPECT_EQ(f.bits, 24);
    EXPECT_FALSE(f.is_float);
    EXPECT_EQ(f.layout.size(), 2u);
}

// A file is written as its job's set member, through its temporary file; the job then reads it back
// and commits the set.
TEST(SndfileRef, WritesReadsAndDescribesAFile) {
    fixture::TempDir folder;
    auto path = folder.file("tone.wav");
    output_commit::OutputSet set;
    // add returns the new member's index, 0 for the first path. That index is what
    // open_write_member takes.
    ASSERT_EQ(set.add(path), 0) << set.error();
    // The handle writes into the member's temporary file, while path() still reports the target
    // the set will commit to.
    auto out = SNDFILE_ref::open_write_member(set, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100);
    ASSERT_TRUE(out->is_open()) << out->strerror();
    EXPECT_EQ(out->path(), path);
    // 2 × 1000 shorts make 1000 stereo frames, and writef_short and frames_written count in
    // frames.
    std::vector<short> frames(std::size_t{2} * 1000, 1234);
    EXPECT_EQ(out->writef_short(frames.data(), 1000), 1000);
    EXPECT_EQ(out->frames_written(), 1000);
    EXPECT_TRUE(out->close()) << out->close_error();
    EXPECT_FALSE(std::filesystem::exists(path)) << "the set puts it in place";
    std::string why;
    // check_written reports through its string argument, so the reason is streamed only when the
    // check fails.
    EXPECT_TRUE(out->check_written(why)) << why;
    ASSERT_TRUE(set.commit()) << set.error();

    // The file is reopened only after commit, because until then the target path does not exist.
    auto in = SNDFILE_ref::open_read(path);
    ASSERT_TRUE(in->is_open());
    auto f = in->make_audio_format();
    EXPECT_EQ(f.frames, 1000);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplerate, 44100);
    EXPECT_EQ(f.bits, 16);
    EXPECT_EQ(in->info().format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<float> buffer(600);
    // The call fills all 600 values of the buffer from the 2000 stored. After rewind the same read
    // succeeds again from the first frame.
    EXPECT_EQ(in->read_float(buffer), 600);
    EXPECT_TRUE(in->rewind());
    EXPECT_EQ(in->read_float(buffer), 600);
    EXPECT_TRUE(in->close());
    EXPECT_FALSE(in->is_open());
    EXPECT_EQ(in->channels(), 2) << "a closed file keeps its info";
}

// Assigning a new handle drops the only owner of the earlier SNDFILE_ref. Its destruction closes
// the earlier file, which still commits with the second.
TEST(SndfileRef, ReplacingAHolderClosesTheEarlierFile) {
    fixture::TempDir folder;
    output_commit::OutputSet set;
    ASSERT_EQ(set.add(folder.file("a.wav")), 0) << set.error();
    ASSERT_EQ(set.add(folder.file("b.wav")), 1) << set.error();
    talvorn::dspfile::SndfileHandle holder =
        SNDFILE_ref::open_write_member(set, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
    ASSERT_TRUE(holder->is_open());
    // The weak_ptr watches the earlier object without owning it, so its expiry proves the object
    // was destroyed by the assignment.
    const std::weak_ptr<SNDFILE_ref> earlier = holder;
    holder = SNDFILE_ref::open_write_member(set, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
    EXPECT_TRUE(earlier.expired());
    EXPECT_TRUE(holder->is_open());
    // libsndfile wrote the earlier file's header as it closed it.
    EXPECT_EQ(std::filesystem::file_size(set.temporary_path(0)), 44u);
    EXPECT_TRUE(holder->close());
    ASSERT_TRUE(set.commit()) << set.error();
    EXPECT_TRUE(std::filesystem::exists(folder.file("a.wav")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("b.wav")));
}

TEST(SndfileRef, AFailedOpenSaysWhy) {
    fixture::TempDir folder;
    {
        output_commit::OutputSet set;
        ASSERT_EQ(set.add(folder.file("x.wav")), 0) << set.error();
        // A WAV container cannot hold Vorbis data, so libsndfile refuses the open and the handle
        // keeps the library's message.
        auto refused = SNDFILE_ref::open_write_member(set, 0, SF_FORMAT_WAV | SF_FORMAT_VORBIS, 1, 8000);
        EXPECT_FALSE(refused->is_open());
        EXPECT_FALSE(refused->strerror().empty());
        EXPECT_TRUE(refused->close()) << "closing what is not open";
    }
    // The set is destroyed at the end of the block without a commit, and the folder must then be
    // empty, with no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0) << "temporary file left";

    auto missing = SNDFILE_ref::open_read(folder.file("none.wav"));
    EXPECT_FALSE(missing->is_open());
    EXPECT_FALSE(missing->strerror().empty());

    // refused builds a handle that was never opened and carries the given text as its error.
    auto refused = SNDFILE_ref::refused("why not");
    EXPECT_FALSE(refused->is_open());
    EXPECT_EQ(refused->strerror(), "why not");
}

TEST(SndfileRef, AShortWriteFailsTheCloseAndLeavesTheTarget) {
    fixture::TempDir folder;
    auto path = folder.file("input.wav");
    // The target already exists with known contents, so the test can show that a failed write
    // never replaces it.
    fixture::write_file(path, fixture::text("precious"));
    {
        output_commit::OutputSet set;
        ASSERT_EQ(set.add(path), 0) << set.error();
        // A file-size limit makes every write past 64 KiB fail, as a full disk would.
        struct rlimit old_limit {};
        getrlimit(RLIMIT_FSIZE, &old_limit);
        // SIGXFSZ is ignored so that crossing the size limit makes write return an error instead
        // of killing the test process.
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_limit;
        limit.rlim_cur = 65536;
        setrlimit(RLIMIT_FSIZE, &limit);

        auto out = SNDFILE_ref::open_write_member(set, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
        bool opened = out->is_open();
        // 200000 mono 16-bit samples are 400000 bytes, far past the 65536-byte limit set above.
        std::vector<short> samples(200000, 7);
        out->writef_short(samples.data(), static_cast<sf_count_t>(samples.size()));
        bool closed = out->close();

        // The limit and handler are restored before any ASSERT, because a failing ASSERT returns
        // from the test and would leave the process limited.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);

        ASSERT_TRUE(opened);
        EXPECT_TRUE(out->write_fell_short());
        EXPECT_FALSE(closed);
        EXPECT_FALSE(out->close_error().empty());
    }
    // No commit ran, so the target still holds its original text. Only input.wav remains, and the
    // temporary is gone once the set is destroyed.
    EXPECT_EQ(fixture::read_file(path), fixture::text("precious"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "temporary file left";
}

// A nonzero answer means the format is accepted. ALAC inside WAV and a zero channel count are both
// rejected.
TEST(FormatCheck, AnswersLikeLibsndfile) {
    EXPECT_NE(talvorn::dspfile::format_check(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100), 0);
    EXPECT_EQ(talvorn::dspfile::format_check(SF_FORMAT_WAV | SF_FORMAT_ALAC_16, 2, 44100), 0);
    EXPECT_EQ(talvorn::dspfile::format_check(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 44100), 0);
}

}  // namespace
