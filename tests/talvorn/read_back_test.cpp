// The read-back before a commit, handed wrong but plausible files: a finished output whose bytes
// were swapped for another file that libsndfile opens without complaint must be refused, each for
// its own reason, and the right file accepted. The output is written through a job's set, closed,
// then its temporary file is replaced or cut before the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "chunk_builder.h"
#include "operation_support.h"
#include "output_commit/output_set.h"
#include "sndfile_ref.h"

using namespace ops_test;

namespace {

constexpr long kFrames = 1001;
constexpr int kRate = 44100;

// What the output was written as.
struct WrittenAs {
    int format;
    int channels;
};

// A file made in place of the written one, from the written path and format.
using Tampering = std::function<void(const std::string& path, const WrittenAs& as)>;

// Another file written by libsndfile in its place: another format, channel count or length, or
// other samples.
Tampering replaced_by(int format, int channels, long length, int (*sample)(long, int) = noise) {
    return [=](const std::string& path, const WrittenAs& as) {
        fs::remove(path);
        write_int_file(path, format == 0 ? as.format : format, kRate, channels == 0 ? as.channels : channels, length,
                       sample);
    };
}

int other_noise(long frame, int channel) { return noise(frame + 7, channel); }

// The last `bytes` bytes cut off; with `fix_form_size` the RIFF size is made to match the new end.
Tampering cut(std::uintmax_t bytes, bool fix_form_size = false) {
    return [=](const std::string& path, const WrittenAs&) {
        fs::resize_file(path, fs::file_size(path) - bytes);
        if (!fix_form_size) return;
        fixture::Bytes file = fixture::read_file(path);
        const fixture::Bytes size = fixture::le32(static_cast<uint32_t>(file.size() - 8));
        std::copy(size.begin(), size.end(), file.begin() + 4);
        fixture::write_file(path, file);
    };
}

Tampering appended(std::size_t bytes) {
    return [=](const std::string& path, const WrittenAs&) {
        fixture::Bytes file = fixture::read_file(path);
        file.resize(file.size() + bytes, 0);
        fixture::write_file(path, file);
    };
}

struct ReadBackCase {
    const char* name;
    WrittenAs as;
    Tampering tamper;    // none: the file as written
    const char* reason;  // nullptr: accepted
};
void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

const int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
const int kIrcam16 = SF_FORMAT_IRCAM | SF_FORMAT_PCM_16;  // a container whose sizes nobody walks
const int kFlac24 = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
const int kAlac24 = SF_FORMAT_CAF | SF_FORMAT_ALAC_24;

const ReadBackCase kCases[] = {
    // Files as written, including those whose container rounds the length up.
    {"WaveAsWritten", {kWav16, 1}, {}, nullptr},
    {"IrcamAsWritten", {kIrcam16, 1}, {}, nullptr},
    {"FlacAsWritten", {kFlac24, 2}, {}, nullptr},
    {"AlacAsWritten", {kAlac24, 1}, {}, nullptr},
    {"OddAiffCountsItsPadByte", {SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1}, {}, nullptr},
    {"PafPacksTwentyFourBitsInBlocks", {SF_FORMAT_PAF | SF_FORMAT_PCM_24, 1}, {}, nullptr},

    // More frames than were written.
    {"WaveWithMoreFrames", {kWav16, 1}, replaced_by(0, 0, kFrames + 10), "bytes of sample data of the 2002 written"},
    {"IrcamWithMoreFrames", {kIrcam16, 1}, replaced_by(0, 0, kFrames + 10), "gives 1011 frames of the 1001 written"},
    {"FlacWithMoreFrames", {kFlac24, 2}, replaced_by(0, 0, kFrames + 10), "gives 1011 frames of the 1001 written"},
    {"WaveWithFewerFrames", {kWav16, 1}, replaced_by(0, 0, kFrames - 10), "bytes of sample data of the 2002 written"},

    // A data chunk cut short by the end of the file, with the RIFF size as it was or made to match.
    {"WaveDataCutShort", {kWav16, 1}, cut(10), "ends 10 bytes short of the sample data"},
    {"WaveDataCutShortInsideItsForm", {kWav16, 1}, cut(10, true), "ends 10 bytes short of the sample data"},
    {"FlacCutShort", {kFlac24, 2}, cut(100), "cannot be decoded"},

    // Bytes after what the header accounts for.
    {"WaveWithTrailingBytes", {kWav16, 1}, appended(6), "a size other than the file's"},

    // Another channel count: as many sample bytes in two channels, or as many frames.
    {"WaveWithTwoChannels", {kWav16, 1}, replaced_by(0, 2, (kFrames + 1) / 2), "does not describe what was written"},
    {"IrcamWithTwoChannels", {kIrcam16, 1}, replaced_by(0, 2, kFrames), "does not describe what was written"},
    {"FlacWithOneChannel", {kFlac24, 2}, replaced_by(0, 1, kFrames), "does not describe what was written"},

    // Another bit depth.
    {"WaveOfTwentyFourBits",
     {kWav16, 1},
     replaced_by(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0, kFrames),
     "does not describe what was written"},
    {"FlacOfSixteenBits",
     {kFlac24, 2},
     replaced_by(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0, kFrames),
     "does not describe what was written"},

    // A lossless file whose samples are not those written.
    {"FlacWithOtherSamples",
     {kFlac24, 2},
     replaced_by(0, 0, kFrames, other_noise),
     "does not decode to the samples written"},
    {"AlacWithOtherSamples",
     {kAlac24, 1},
     replaced_by(0, 0, kFrames, other_noise),
     "does not decode to the samples written"},
};

class ReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBack, RefusesWhatWasNotWrittenAndSaysWhy) {
    const ReadBackCase& c = GetParam();
    fixture::TempDir dir;
    output_commit::OutputSet set;
    ASSERT_EQ(set.add(dir.file("out")), 0) << set.error();
    auto out = talvorn::dspfile::SNDFILE_ref::open_write_member(set, 0, c.as.format, c.as.channels, kRate);
    ASSERT_TRUE(out->is_open()) << out->strerror();
    std::vector<int> samples(static_cast<std::size_t>(kFrames * c.as.channels));
    for (long f = 0; f < kFrames; ++f)
        for (int ch = 0; ch < c.as.channels; ++ch)
            samples[static_cast<std::size_t>(f * c.as.channels + ch)] = noise(f, ch);
    ASSERT_EQ(out->writef_int(samples.data(), kFrames), kFrames);
    ASSERT_TRUE(out->close()) << out->close_error();
    if (c.tamper) c.tamper(set.temporary_path(0), c.as);

    std::string why;
    const bool accepted = out->check_written(why);
    if (c.reason == nullptr) {
        EXPECT_TRUE(accepted) << why;
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadBack, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReadBackCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
