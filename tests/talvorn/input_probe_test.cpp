// The input probe: every out-value over real files, and the failures.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "chunk_builder.h"
#include "dsp_context.h"
#include "sound_files.h"
#include "talvorn/dsp_sc.h"
#include "temp_dir.h"

namespace {

using talvorn_test::SoundFileSpec;

// Every out-value of dsp_sc_add_input_ex, preset to a recognisable value.
struct ProbeValues {
    // Each int out-value starts at 0x5A5A so a test can tell a value the probe wrote from one it
    // left alone. untouched() compares against a fresh instance that carries these same presets.
    int channels = 0x5A5A, bits = 0x5A5A, block_align = 0x5A5A, samplerate = 0x5A5A, is_float = 0x5A5A,
        big_endian = 0x5A5A, data_offset = 0x5A5A;
    // data_length is a 32-bit unsigned value, so the extent the probe reports for a file is held
    // in a uint32_t.
    uint32_t data_length = 0x5A5A;
    int has_bext = 0x5A5A, major_type = 0x5A5A;
    // bext and umid have no initialiser here. The constructor fills every one of their bytes with
    // 0x5A instead.
    SF_BROADCAST_INFO bext;
    UMID_CHUNK umid;
    int channel_mask = 0x5A5A;

    // memset sets the padding bytes as well as the fields. The byte-wise memcmp in untouched() and
    // in the table test depends on those padding bytes matching.
    ProbeValues() {
        std::memset(&bext, 0x5A, sizeof bext);
        std::memset(&umid, 0x5A, sizeof umid);
    }
    // Passes every member by reference to add_input_ex, so the probe writes straight into this
    // record. Returns whatever the probe returns.
    bool probe(talvorn::dsp_context& context, const std::string& path) {
        return context.add_input_ex(path.c_str(), channels, bits, block_align, samplerate, is_float, big_endian,
                                    data_offset, data_length, has_bext, major_type, bext, umid, channel_mask);
    }
    // Builds a second instance with the constructor's presets and compares every field against it.
    // A true result means the probe wrote none of its out-values.
    bool untouched() const {
        ProbeValues fresh;
        return channels == fresh.channels && bits == fresh.bits && block_align == fresh.block_align &&
               samplerate == fresh.samplerate && is_float == fresh.is_float && big_endian == fresh.big_endian &&
               data_offset == fresh.data_offset && data_length == fresh.data_length && has_bext == fresh.has_bext &&
               // Byte for byte, padding too: a refused probe leaves the caller's record as it was.
               // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
               major_type == fresh.major_type && std::memcmp(&bext, &fresh.bext, sizeof bext) == 0 &&
               std::memcmp(&umid, &fresh.umid, sizeof umid) == 0 && channel_mask == fresh.channel_mask;
    }
};

// The record starts zeroed, so each string copied in ends inside its field. coding_history_size is
// the string's length, not the array's size, and the table test uses it to build the text it
// expects back.
SF_BROADCAST_INFO sample_bext() {
    SF_BROADCAST_INFO bext{};
    std::strcpy(bext.description, "Scene 12 take 3");
    std::strcpy(bext.originator, "Vantrel test");
    std::strcpy(bext.origination_date, "2026-12-14");
    std::strcpy(bext.origination_time, "09:30:00");
    bext.time_reference_low = 123456;
    bext.version = 1;
    std::strcpy(bext.coding_history, "A=PCM,F=48000,W=24,M=stereo\r\n");
    bext.coding_history_size = static_cast<uint32_t>(std::strlen(bext.coding_history));
    return bext;
}

// Gives 24 distinct bytes, 0xA0 up to 0xB7, so a UMID copied back cannot be mistaken for a zeroed
// record.
std::vector<unsigned char> umid_bytes() {
    std::vector<unsigned char> u(24);
    for (size_t i = 0; i < u.size(); ++i) u[i] = static_cast<unsigned char>(0xA0 + i);
    return u;
}

// One table row: the file to write and the out-values the probe must report for it. channel_mask
// is -1 in every row except the extensible WAV and RF64 rows.
struct ProbeCase {
    const char* name;
    const char* file_name;
    SoundFileSpec spec;
    int bits, is_float, big_endian, major_type, channel_mask;
};

// Every row shares 48000 Hz and 1000 frames. Only the format, the channel count and the bytes per
// sample vary between rows.
SoundFileSpec spec(int format, int channels, int bytes_per_sample) {
    SoundFileSpec s;
    s.format = format;
    s.channels = channels;
    s.bytes_per_sample = bytes_per_sample;
    s.samplerate = 48000;
    s.frames = 1000;
    return s;
}

// These helpers take the spec by value and return the changed copy, so they nest, as in
// with_umid(with_bext(...)).
SoundFileSpec with_bext(SoundFileSpec s) {
    s.bext = sample_bext();
    return s;
}
SoundFileSpec with_umid(SoundFileSpec s) {
    s.umid = umid_bytes();
    return s;
}
// The map is moved into the spec. Its entries are meant to line up with the spec's channel count,
// as in the rows below.
SoundFileSpec with_map(SoundFileSpec s, std::vector<int> map) {
    s.channel_map = std::move(map);
    return s;
}

// A row's bits also fixes the block_align it expects: (bits + 7) / 8 × channels. For example, 24
// bits in stereo gives 3 × 2 = 6.
const ProbeCase kProbeCases[] = {
    {"wav_pcm16", "a.wav", spec(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2), 16, 0, 0, 1, -1},
    {"wav_pcm24", "a.wav", spec(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 3), 24, 0, 0, 1, -1},
    {"wav_pcm32", "a.wav", spec(SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 4), 32, 0, 0, 1, -1},
    {"wav_u8", "a.wav", spec(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 1), 8, 0, 0, 1, -1},
    {"wav_float", "a.wav", spec(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 4), 32, 1, 0, 1, -1},
    {"wav_double", "a.wav", spec(SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 8), 64, 1, 0, 1, -1},
    {"wav_bext", "a.wav", with_bext(spec(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 3)), 24, 0, 0, 1, -1},
    {"wav_umid", "a.wav", with_umid(spec(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2)), 16, 0, 0, 1, -1},
    {"wav_bext_umid", "a.wav", with_umid(with_bext(spec(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2))), 16, 0, 0, 1, -1},
    {"extensible_stereo_map", "a.wav",
     with_map(spec(SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 3), {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT}), 24, 0, 0,
     0x13, 0x3},
    {"extensible_51_map_bext", "a.wav",
     with_bext(with_map(spec(SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, 2),
                        {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LFE,
                         SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT})),
     16, 0, 0, 0x13, 0x3F},
    // libsndfile gives an extensible file without a map of its own the usual mask for its channels.
    {"extensible_float", "a.wav", spec(SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 4), 32, 1, 0, 0x13, 0x3},
    {"extensible_side_map", "a.wav",
     with_map(spec(SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 4, 2),
              {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_SIDE_RIGHT}),
     16, 0, 0, 0x13, 0x603},
    {"aiff_pcm16", "a.aif", spec(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 2), 16, 0, 1, 2, -1},
    {"aiff_pcm24", "a.aiff", spec(SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 3), 24, 0, 1, 2, -1},
    {"aifc_float", "a.aifc", spec(SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, 4), 32, 1, 1, 9, -1},
    {"aifc_little_endian", "a.aifc", spec(SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2, 2), 16, 0, 0, 9, -1},
    {"rf64_pcm24", "a.rf64", spec(SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 3), 24, 0, 0, 0x22, 0x3},
    {"rf64_map", "a.rf64",
     with_map(spec(SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 2), {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT}), 16, 0, 0,
     0x22, 0x3},
    {"w64_pcm16", "a.w64", spec(SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, 2), 16, 0, 0, 0x0B, -1},
    {"w64_double", "a.w64", spec(SF_FORMAT_W64 | SF_FORMAT_DOUBLE, 1, 8), 64, 1, 0, 0x0B, -1},
    {"caf_pcm16", "a.caf", spec(SF_FORMAT_CAF | SF_FORMAT_PCM_16, 2, 2), 16, 0, 1, 0x18, -1},
    {"au_pcm16", "a.au", spec(SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, 2), 16, 0, 1, 3, -1},
};

// An empty fixture; each instance gets one ProbeCase through GetParam().
class ProbeTable : public testing::TestWithParam<ProbeCase> {};

// Writes the row's file, probes it once, then checks every out-value, the data extent, the
// metadata and the input the context keeps.
TEST_P(ProbeTable, GivesEveryOutValue) {
    const auto& c = GetParam();
    fixture::TempDir folder;
    // Each case gets its own TempDir, so rows that share the name a.wav write separate files.
    auto path = folder.file(c.file_name);
    // The returned bytes are the samples as stored on disk. The extent check below compares them
    // with the file itself.
    auto samples = talvorn_test::write_sound_file(path, c.spec);

    talvorn::dsp_context context;
    ProbeValues v;
    // ASSERT stops the case on a refusal and prints the context's own message.
    ASSERT_TRUE(v.probe(context, path)) << context.error_text;
    // A clean probe leaves no message. Compare the clamped-bext test, where a probe succeeds and
    // still sets one.
    EXPECT_EQ(context.error_text, "");
    EXPECT_EQ(v.channels, c.spec.channels);
    EXPECT_EQ(v.bits, c.bits);
    // For example, 16-bit stereo gives (16 + 7) / 8 × 2 = 4, and unsigned 8-bit mono gives 1.
    EXPECT_EQ(v.block_align, (c.bits + 7) / 8 * c.spec.channels);
    EXPECT_EQ(v.samplerate, c.spec.samplerate);
    EXPECT_EQ(v.is_float, c.is_float);
    EXPECT_EQ(v.big_endian, c.big_endian);
    EXPECT_EQ(v.major_type, c.major_type);
    EXPECT_EQ(v.channel_mask, c.channel_mask);

    // The extent names exactly the stored sample bytes.
    auto bytes = fixture::read_file(path);
    // The length must match before the offset is used, so the comparison below covers exactly the
    // stored samples.
    ASSERT_EQ(v.data_length, samples.size());
    ASSERT_GE(v.data_offset, 0);
    // The sum is done in size_t rather than in 32-bit unsigned arithmetic. With the offset already
    // checked non-negative, bytes.begin() + data_offset stays inside the file.
    ASSERT_LE(static_cast<size_t>(v.data_offset) + v.data_length, bytes.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), bytes.begin() + v.data_offset)) << "wrong data offset";

    if (c.spec.bext) {
        EXPECT_EQ(v.has_bext, 1);
        EXPECT_STREQ(v.bext.description, c.spec.bext->description);
        EXPECT_STREQ(v.bext.originator, c.spec.bext->originator);
        EXPECT_EQ(v.bext.time_reference_low, c.spec.bext->time_reference_low);
        // libsndfile adds a line of its own to the coding history it writes.
        std::string written(c.spec.bext->coding_history, c.spec.bext->coding_history_size);
        // Only the leading part of the returned history, as long as the written one, has to match.
        EXPECT_EQ(std::string(v.bext.coding_history, v.bext.coding_history_size).substr(0, written.size()), written);
    } else {
        EXPECT_EQ(v.has_bext, 0);
        // The preset repeats the constructor's fill, so any byte the probe wrote shows up in the
        // memcmp.
        SF_BROADCAST_INFO preset;
        std::memset(&preset, 0x5A, sizeof preset);
        // Byte for byte, padding too: the record stays as the caller filled it.
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
        EXPECT_EQ(std::memcmp(&v.bext, &preset, sizeof preset), 0) << "record filled without a bext chunk";
    }
    // Without a umid chunk the expected record is all zero, so the probe must clear the 0x5A
    // preset rather than leave it. Only the first 24 bytes are compared.
    UMID_CHUNK expected_umid{};
    if (c.spec.umid) std::memcpy(expected_umid.data, c.spec.umid->data(), 24);
    EXPECT_EQ(std::memcmp(&v.umid, &expected_umid, 24), 0);

    // The input is kept, open and at its first frame.
    ASSERT_EQ(context.inputs.size(), 1u);
    EXPECT_EQ(context.inputs[0].path, path);
    EXPECT_EQ(context.inputs[0].descriptor.channels, c.spec.channels);
    EXPECT_EQ(context.inputs[0].descriptor.frames, c.spec.frames);
    ASSERT_TRUE(context.inputs[0].file->is_open());
    // The buffer holds four frames more than the file. A return of exactly frames × channels
    // therefore shows that reading started at the first frame and the file held no more.
    std::vector<float> all(static_cast<size_t>((c.spec.frames + 4) * c.spec.channels));
    EXPECT_EQ(context.inputs[0].file->read_float(all), c.spec.frames * c.spec.channels);
    // The probe also sets the context's defaults from this input. The endian bits are masked off,
    // so in the aifc_little_endian row only the container and sample format have to match.
    EXPECT_EQ(context.default_descriptor.bits, c.bits);
    EXPECT_EQ(context.default_sf_format & ~SF_FORMAT_ENDMASK, c.spec.format & ~SF_FORMAT_ENDMASK);
}

// Each row's name becomes the test's suffix, so names must be unique and valid as test
// identifiers.
INSTANTIATE_TEST_SUITE_P(Files, ProbeTable, testing::ValuesIn(kProbeCases),
                         [](const testing::TestParamInfo<ProbeCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// ---- failures ------------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // Creates whatever the case needs inside the temporary folder and returns the path to probe.
    std::string (*make)(const fixture::TempDir&);  // returns the path to probe
    // Builds the exact error text expected for that path, trailing newline included.
    std::string (*message)(const std::string& path);
};

// Each row pairs one kind of bad path with the single message the probe must leave.
const FailureCase kFailureCases[] = {
    {"missing_file", [](const fixture::TempDir& f) { return f.file("missing.wav"); },
     [](const std::string& p) { return "Error: Could not find the file: " + p + "\n"; }},
    {"missing_folder", [](const fixture::TempDir& f) { return f.file("no/such/folder/x.wav"); },
     [](const std::string& p) { return "Error: Could not find the file: " + p + "\n"; }},
    {"empty_path", [](const fixture::TempDir&) { return std::string(); },
     [](const std::string& p) { return "Error: Could not find the file: " + p + "\n"; }},
    {"folder",
     [](const fixture::TempDir& f) {
         // A folder named like a sound file exists, so the probe must refuse it as not a regular
         // file rather than as not found.
         std::filesystem::create_directory(f.file("sub.wav"));
         return f.file("sub.wav");
     },
     [](const std::string& p) { return "Error: File does not appear to be a regular file: " + p + "\n"; }},
    {"pipe",
     [](const fixture::TempDir& f) {
         // The FIFO exists, but it gets a different message from the folder case.
         mkfifo(f.file("pipe.wav").c_str(), 0600);
         return f.file("pipe.wav");
     },
     [](const std::string& p) { return "Error: Not a regular file: " + p + "\n"; }},
    {"device", [](const fixture::TempDir&) { return std::string("/dev/null"); },
     [](const std::string& p) { return "Error: Not a regular file: " + p + "\n"; }},
    {"dangling_link",
     [](const fixture::TempDir& f) {
         // The link exists but its target was never created. The not-found message shows that the
         // probe's existence check follows the link.
         std::filesystem::create_symlink(f.file("gone.wav"), f.file("link.wav"));
         return f.file("link.wav");
     },
     [](const std::string& p) { return "Error: Could not find the file: " + p + "\n"; }},
    {"text_file",
     [](const fixture::TempDir& f) {
         // Text content under a .wav name, which libsndfile's sf_open refuses.
         fixture::write_file(f.file("notes.wav"), fixture::text("this is not a sound file at all\n"));
         return f.file("notes.wav");
     },
     [](const std::string& p) {
         // libsndfile's own text for the same refusal.
         SF_INFO info{};
         // Opening the same path with libsndfile and then calling sf_strerror(nullptr) gives the
         // library's last error text. The expected message can then carry that wording without
         // copying it here.
         SNDFILE* file = sf_open(p.c_str(), SFM_READ, &info);
         if (file) sf_close(file);
         return "Error: Could not open the file: " + p + "\n" + sf_strerror(nullptr) + "\n";
     }},
    {"empty_file",
     [](const fixture::TempDir& f) {
         // A zero-byte file; its expected message is built the same way as for the text file.
         fixture::write_file(f.file("empty.wav"), {});
         return f.file("empty.wav");
     },
     [](const std::string& p) {
         SF_INFO info{};
         SNDFILE* file = sf_open(p.c_str(), SFM_READ, &info);
         if (file) sf_close(file);
         return "Error: Could not open the file: " + p + "\n" + sf_strerror(nullptr) + "\n";
     }},
};

class ProbeFailure : public testing::TestWithParam<FailureCase> {};

// Every failure must return false, set exactly one message, write no out-value and register no
// input.
TEST_P(ProbeFailure, GivesOneMessageAndWritesNothing) {
    const auto& c = GetParam();
    fixture::TempDir folder;
    // The path is made first, so a row such as the FIFO exists before the probe runs.
    auto path = c.make(folder);
    talvorn::dsp_context context;
    ProbeValues v;
    EXPECT_FALSE(v.probe(context, path));
    auto expected = c.message(path);
    EXPECT_EQ(context.error_text, expected);
    EXPECT_TRUE(v.untouched());
    EXPECT_TRUE(context.inputs.empty());

    // A second call through add_input on the same context. It must leave channels as 77, and
    // error_text must then hold the message twice, which shows that messages are appended rather
    // than replaced.
    int channels = 77;
    EXPECT_FALSE(context.add_input(path.c_str(), channels));
    EXPECT_EQ(channels, 77);
    EXPECT_EQ(context.error_text, expected + expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProbeFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// A null path is handled like an empty one: the not-found message ends with nothing after the
// colon.
TEST(ProbeFailure, NullPathIsNotFound) {
    talvorn::dsp_context context;
    ProbeValues v;
    EXPECT_FALSE(context.add_input_ex(nullptr, v.channels, v.bits, v.block_align, v.samplerate, v.is_float,
                                      v.big_endian, v.data_offset, v.data_length, v.has_bext, v.major_type, v.bext,
                                      v.umid, v.channel_mask));
    EXPECT_EQ(context.error_text, "Error: Could not find the file: \n");
    EXPECT_TRUE(v.untouched());
}

// ---- hand-made files -----------------------------------------------------------------------------

fixture::Bytes bext_body(const std::string& coding_history) {
    // 602 zero bytes make the fixed part ahead of the coding history. "Long history" is copied
    // without its terminator, and the zero bytes that follow end the string.
    fixture::Bytes body(602, 0);
    std::memcpy(body.data(), "Long history", 12);
    fixture::append(body, fixture::text(coding_history));
    return body;
}

// A 300-character history is written by hand, because libsndfile would not write one this long
// itself.
TEST(ProbeBext, ALongCodingHistoryIsClampedSoTheRecordCanBeWrittenAgain) {
    fixture::TempDir folder;
    auto path = folder.file("long.wav");
    std::string history(300, 'h');
    fixture::write_file(
        path, fixture::wav(1, 48000, 16, fixture::Bytes(200, 1), {fixture::chunk("bext", bext_body(history))}));

    talvorn::dsp_context context;
    ProbeValues v;
    ASSERT_TRUE(v.probe(context, path)) << context.error_text;
    EXPECT_EQ(v.has_bext, 1);
    EXPECT_STREQ(v.bext.description, "Long history");
    // The 300 'h' characters come back as the first 256. The probe still succeeds but leaves the
    // truncation message.
    EXPECT_EQ(v.bext.coding_history_size, 256u);
    EXPECT_EQ(std::string(v.bext.coding_history, 256), history.substr(0, 256));
    EXPECT_EQ(context.error_text,
              "Error: Broadcast info in bext chunk is too large.  Coding history has been truncated to fit.\n");
    EXPECT_EQ(context.inputs.size(), 1u);

    // The record as given back is one libsndfile takes for a new file.
    fixture::SoundWriter out(folder.file("out.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1);
    // SF_TRUE from SFC_SET_BROADCAST_INFO shows that the clamped record is accepted when writing a
    // new file.
    EXPECT_EQ(sf_command(out, SFC_SET_BROADCAST_INFO, &v.bext, sizeof v.bext), SF_TRUE);
    out.close();
}

TEST(ProbeBext, AHistoryThatFitsIsLeftAlone) {
    fixture::TempDir folder;
    auto path = folder.file("fits.wav");
    // Exactly 256 characters is the boundary: the history is kept whole and no message is set.
    std::string history(256, 'k');
    fixture::write_file(
        path, fixture::wav(1, 48000, 16, fixture::Bytes(200, 1), {fixture::chunk("bext", bext_body(history))}));
    talvorn::dsp_context context;
    ProbeValues v;
    ASSERT_TRUE(v.probe(context, path));
    EXPECT_EQ(v.has_bext, 1);
    EXPECT_EQ(v.bext.coding_history_size, 256u);
    EXPECT_EQ(context.error_text, "");
}

TEST(ProbeUmid, OnlyAChunkOfExactly24BytesCounts) {
    fixture::TempDir folder;
    // Of the chunk sizes 20, 24 and 28, only 24 fills the UMID. The other two leave the record
    // zeroed.
    for (size_t size : {20u, 24u, 28u}) {
        auto path = folder.file("umid" + std::to_string(size) + ".wav");
        fixture::Bytes data(size);
        // Bytes count up from 1, so a copied UMID can never equal the zeroed record.
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i + 1);
        fixture::write_file(path, fixture::wav(1, 48000, 16, fixture::Bytes(200, 1), {fixture::chunk("umid", data)}));
        talvorn::dsp_context context;
        ProbeValues v;
        ASSERT_TRUE(v.probe(context, path)) << context.error_text;
        UMID_CHUNK expected{};
        if (size == 24) std::memcpy(expected.data, data.data(), 24);
        EXPECT_EQ(std::memcmp(&v.umid, &expected, 24), 0) << size << " bytes";
    }
}

TEST(ProbeExtent, AiffSsndOffsetAndLyingSizesAreHonouredAndBounded) {
    fixture::TempDir folder;
    fixture::Bytes samples(400);
    // Each byte holds its index mod 256, so a misplaced offset shows up in the comparison.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i);

    auto aiff_path = folder.file("offset.aif");
    // ssnd_body is given 12 as its second argument. The check below requires data_offset to land
    // on the first sample whatever lies ahead of it in the chunk.
    fixture::write_file(aiff_path, fixture::aiff({fixture::chunk("COMM", fixture::comm_body(2, 100, 16, 44100)),
                                                  fixture::chunk("SSND", fixture::ssnd_body(samples, 12))}));
    talvorn::dsp_context context;
    ProbeValues v;
    ASSERT_TRUE(v.probe(context, aiff_path)) << context.error_text;
    auto bytes = fixture::read_file(aiff_path);
    ASSERT_EQ(v.data_length, samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), bytes.begin() + v.data_offset));

    // A data chunk that claims more than the file holds ends at the file's end.
    auto riff_path = folder.file("short.wav");
    // The data chunk claims 1000000 bytes but holds 400. The extent ends at 400 bytes, libsndfile
    // sees 400 / (2 channels × 2 bytes) = 100 frames, and the declared 1000000 / 4 = 250000 frames
    // is kept separately.
    fixture::write_file(riff_path, fixture::riff({fixture::chunk("fmt ", fixture::fmt_body(2, 44100, 16)),
                                                  fixture::chunk_lying("data", samples, 1000000)}));
    ProbeValues w;
    ASSERT_TRUE(w.probe(context, riff_path)) << context.error_text;
    // 44 is the 12-byte RIFF header, plus 8 + 16 for the fmt chunk, plus the 8-byte data header.
    EXPECT_EQ(w.data_offset, 44);
    EXPECT_EQ(w.data_length, samples.size());
    EXPECT_EQ(context.inputs.back().file->info().frames, 100);
    EXPECT_EQ(context.inputs.back().declared_frames, 250000) << "what the header declares is kept apart";

    // A file whose writer never finished: libsndfile reads to the end, and so does the extent.
    auto unfinished_path = folder.file("unfinished.wav");
    // Here the data chunk declares 0 bytes. The extent still covers all 400 bytes, and
    // declared_frames stays 0.
    fixture::write_file(unfinished_path, fixture::riff({fixture::chunk("fmt ", fixture::fmt_body(2, 44100, 16)),
                                                        fixture::chunk_lying("data", samples, 0)},
                                                       8));
    ProbeValues u;
    ASSERT_TRUE(u.probe(context, unfinished_path)) << context.error_text;
    EXPECT_EQ(u.data_offset, 44);
    EXPECT_EQ(u.data_length, samples.size());
    // 400 bytes / 4 bytes per frame = 100 frames.
    EXPECT_EQ(context.inputs.back().file->info().frames, static_cast<sf_count_t>(samples.size() / 4))
        << "libsndfile reads the same samples";
    EXPECT_EQ(context.inputs.back().declared_frames, 0) << "its length is the file's";
}

TEST(ProbeBw64, IsReadAsTheRf64FileItIsLaidOutAs) {
    fixture::TempDir folder;
    auto path = folder.file("master.wav");
    fixture::Bytes pcm(40);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 5);
    // The data chunk's 32-bit size is all ones. The 40 bytes and 10 frames the test expects are
    // the values given to ds64_body, and the file starts with "BW64" in place of "RF64".
    fixture::write_file(path, fixture::rf64({fixture::chunk("ds64", fixture::ds64_body(0, 40, 10)),
                                             fixture::chunk("fmt ", fixture::fmt_body(2, 48000, 16)),
                                             fixture::chunk_lying("data", pcm, 0xFFFFFFFF)},
                                            "BW64"));
    talvorn::dsp_context context;
    ProbeValues v;
    ASSERT_TRUE(v.probe(context, path)) << context.error_text;
    EXPECT_EQ(v.channels, 2);
    EXPECT_EQ(v.bits, 16);
    EXPECT_EQ(v.samplerate, 48000);
    EXPECT_EQ(v.major_type, 0x22);
    EXPECT_EQ(v.data_offset, 80);
    EXPECT_EQ(v.data_length, 40u);
    // Room for 12 stereo frames, but only 10 come back, so reading stops at the 40-byte extent.
    std::vector<short> frames(std::size_t{2} * 12);
    ASSERT_EQ(context.inputs[0].file->readf_short(frames.data(), 12), 10);
    // Samples are little-endian 16-bit. frames[19] is the second channel of frame 9, made from
    // bytes 38 and 39.
    EXPECT_EQ(frames[0], static_cast<short>(pcm[0] | (pcm[1] << 8)));
    EXPECT_EQ(frames[19], static_cast<short>(pcm[38] | (pcm[39] << 8)));
    EXPECT_TRUE(context.inputs[0].file->close());

    // Anything else that libsndfile refuses keeps libsndfile's own reason.
    fixture::write_file(path, fixture::text("BW64 but nothing after it"));
    // The same path, now holding only text after "BW64", is refused.
    EXPECT_FALSE(v.probe(context, path));
}

// The context keeps both inputs, and its default format and channels come from the one added last.
TEST(ProbeContext, TwoProbesGiveTwoInputsAndTheSecondIsTheDefault) {
    fixture::TempDir folder;
    talvorn_test::write_sound_file(folder.file("a.wav"), spec(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2));
    talvorn_test::write_sound_file(folder.file("b.aif"), spec(SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 3));
    talvorn::dsp_context context;
    // The same variable is reused; each successful call overwrites it with that file's channel
    // count.
    int channels = 0;
    ASSERT_TRUE(context.add_input(folder.file("a.wav").c_str(), channels));
    EXPECT_EQ(channels, 2);
    ASSERT_TRUE(context.add_input(folder.file("b.aif").c_str(), channels));
    EXPECT_EQ(channels, 1);
    ASSERT_EQ(context.inputs.size(), 2u);
    EXPECT_EQ(context.default_descriptor.channels, 1);
    EXPECT_EQ(context.default_descriptor.bits, 24);
    EXPECT_EQ(context.default_sf_format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF);
    EXPECT_EQ(context.default_sf_format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
}

// Goes through the exported C functions rather than the context. On one handle, add_input must
// report the same channel count that add_input_ex gave for the same file.
TEST(ProbeInterface, AddInputGivesTheSameChannelsAsAddInputEx) {
    fixture::TempDir folder;
    auto path = folder.file("six.wav");
    talvorn_test::write_sound_file(path, spec(SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, 2));
    int handle = 0;
    // A return of 1 means success, and the new handle is written into the variable.
    ASSERT_EQ(dsp_sc_start(handle), 1);
    ProbeValues v;
    ASSERT_EQ(dsp_sc_add_input_ex(handle, path.c_str(), v.channels, v.bits, v.block_align, v.samplerate, v.is_float,
                                  v.big_endian, v.data_offset, v.data_length, v.has_bext, v.major_type, v.bext, v.umid,
                                  v.channel_mask),
              1);
    int channels = 0;
    ASSERT_EQ(dsp_sc_add_input(handle, path.c_str(), channels), 1);
    EXPECT_EQ(channels, v.channels);
    EXPECT_EQ(channels, 6);
    EXPECT_EQ(v.channel_mask, 0x3F) << "libsndfile's usual mask for six channels";
    // Ending the handle also releases both inputs added to it.
    EXPECT_EQ(dsp_sc_end(handle), 1);
}

}  // namespace
