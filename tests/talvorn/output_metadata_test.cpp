// Output metadata by info_level (broadcast record, strings, "umid" chunk, channel map), refused
// metadata, stored speaker masks, and sub-formats.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <tuple>
#include <utility>

#include "chunk_builder.h"
#include "child_wait.h"
#include "operation_support.h"

using namespace ops_test;

namespace {

// A stereo WAVE extensible source with a left/right map and two strings.
std::string make_tagged_source(const fixture::TempDir& dir) {
    const std::string path = dir.file("source.wav");
    // WAVE extensible with 24-bit PCM at 48000 Hz and two channels; every test that uses this
    // source expects 4800 frames in each output, the count written below.
    fixture::SoundWriter file(path, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 48000, 2);
    // The map is set on the open file before any samples are written; at level 4 and above the
    // split's first output is expected to read back as left and the second as right.
    int map[2] = {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT};
    sf_command(file, SFC_SET_CHANNEL_MAP_INFO, map, sizeof map);
    sf_set_string(file, SF_STR_TITLE, "Scene 12");
    sf_set_string(file, SF_STR_ARTIST, "Dialogue");
    // The buffer is interleaved: 4800 frames times 2 channels gives 9600 ints.
    std::vector<int> samples(std::size_t{2} * 4800);
    // Index k holds frame k/2 on channel k%2, so k = 5 is frame 2 of the right channel.
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = noise(static_cast<long>(k / 2), static_cast<int>(k % 2));
    sf_writef_int(file, samples.data(), 4800);
    // Closing here finishes the file on disk before its path is handed to a job.
    file.close();
    return path;
}

SF_BROADCAST_INFO make_bext() {
    // Zero-initialised, so every field not set below is zero and the short texts copied in stay
    // NUL-terminated inside their fixed-size fields.
    SF_BROADCAST_INFO bext{};
    // "Take 3" is the description that read_metadata reads back and the level tests compare
    // against.
    std::strncpy(bext.description, "Take 3", sizeof bext.description);
    std::strncpy(bext.originator, "Stage B", sizeof bext.originator);
    bext.version = 1;
    return bext;
}

UMID_CHUNK make_umid() {
    // The 24 bytes follow a simple pattern: k = 0 gives 0xA0 and k = 23 gives 0xB7. read_metadata
    // builds the same pattern again to compare, so both sides must keep it.
    UMID_CHUNK umid{};
    for (int k = 0; k < 24; ++k) umid.data[k] = static_cast<unsigned char>(0xA0 + k);
    return umid;
}

// Each field starts at its "absent" value, so a file that cannot be opened reads as having no
// metadata and 0 frames, and fails the frame checks instead of crashing.
struct WrittenMetadata {
    bool bext = false;
    std::string description;
    std::string title;
    bool umid = false;
    int map = SF_CHANNEL_MAP_INVALID;
    long frames = 0;
};

WrittenMetadata read_metadata(const std::string& path) {
    WrittenMetadata m;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // An unopenable file returns the defaults; the caller's frame check then reports it.
    if (file == nullptr) return m;
    m.frames = static_cast<long>(info.frames);
    SF_BROADCAST_INFO bext{};
    // The record counts as present only when libsndfile answers SF_TRUE; the description is copied
    // only in that case.
    m.bext = sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof bext) == SF_TRUE;
    if (m.bext) m.description = bext.description;
    // A null result means there is no title, and the field stays empty, which is what levels below
    // 2 expect.
    if (const char* title = sf_get_string(file, SF_STR_TITLE)) m.title = title;
    SF_CHUNK_INFO chunk{};
    // The iterator is selected by the four-byte id "umid", with no terminator counted in id_size.
    std::memcpy(chunk.id, "umid", 4);
    chunk.id_size = 4;
    if (SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(file, &chunk)) {
        SF_CHUNK_INFO found{};
        // The size is queried first so that a buffer can be supplied; a chunk of any length other
        // than 24 counts as absent.
        if (sf_get_chunk_size(it, &found) == SF_ERR_NO_ERROR && found.datalen == 24) {
            std::vector<unsigned char> data(24);
            // The data pointer must name the buffer before sf_get_chunk_data copies the chunk into
            // it.
            found.data = data.data();
            const UMID_CHUNK expected = make_umid();
            // True only if the chunk was read and its bytes equal the pattern, so a chunk with
            // other contents does not count.
            m.umid =
                sf_get_chunk_data(it, &found) == SF_ERR_NO_ERROR && std::memcmp(data.data(), expected.data, 24) == 0;
        }
    }
    // One int per channel; for the mono outputs of a split that is a single entry.
    std::vector<int> map(static_cast<size_t>(info.channels));
    if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))) == SF_TRUE)
        m.map = map[0];
    sf_close(file);
    return m;
}

// Splits the tagged source into the two outputs, each given the broadcast record, the UMID and its
// own information level.
void split_at_levels(const std::string& source, const std::pair<std::string, int> (&outputs)[2]) {
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    SF_BROADCAST_INFO bext = make_bext();
    UMID_CHUNK umid = make_umid();
    // Both outputs get the same record and UMID, so what reaches each file depends on its level
    // alone.
    for (const auto& [path, level] : outputs) {
        // The index returned by ctx.output is what each adjust call uses to address that output.
        const int index = ctx.output(path);
        dsp_sc_adj_output_info_level(ctx.handle(), index, level);
        dsp_sc_adj_output_bext(ctx.handle(), index, bext);
        dsp_sc_adj_output_umid(ctx.handle(), index, umid);
    }
    // An ASSERT in a void helper returns only from the helper; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so that the test stops too.
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
}

// The parameter is the info level given to both outputs.
class InfoLevel : public ::testing::TestWithParam<int> {};

TEST_P(InfoLevel, WritesWhatTheLevelAllows) {
    const int level = GetParam();
    fixture::TempDir dir;
    const std::string source = make_tagged_source(dir);
    const std::string left = dir.file("l.wav"), right = dir.file("r.wav");
    ASSERT_NO_FATAL_FAILURE(split_at_levels(source, {{left, level}, {right, level}}));
    const WrittenMetadata l = read_metadata(left), r = read_metadata(right);
    // The frame count does not depend on the level: each mono output keeps all 4800 frames.
    EXPECT_EQ(l.frames, 4800);
    // The levels act as cumulative thresholds: 1 adds the broadcast record, 2 the strings, 3 the
    // umid chunk and 4 the channel map. Level 2, for example, expects the record and the title but
    // no umid chunk and no map.
    EXPECT_EQ(l.bext, level >= 1);
    if (level >= 1) {
        EXPECT_EQ(l.description, "Take 3");
    }
    // Only the title is checked among the strings, and the empty string stands for absent.
    EXPECT_EQ(l.title, level >= 2 ? "Scene 12" : "");
    EXPECT_EQ(l.umid, level >= 3);
    // Without a map of its own a mono file reads back as libsndfile's default position.
    EXPECT_EQ(l.map == SF_CHANNEL_MAP_LEFT, level >= 4);
    // The right output carries source channel 1, so only a written map makes it read as right.
    EXPECT_EQ(r.map == SF_CHANNEL_MAP_RIGHT, level >= 4);
}

// 2147483647 is the largest int; it is expected to behave exactly like level 4.
INSTANTIATE_TEST_SUITE_P(Levels, InfoLevel, ::testing::Values(0, 1, 2, 3, 4, 2147483647),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                             // Instance names such as Level3 show the level in test output.
                             return "Level" + std::to_string(param_info.param);
                         });

// The outputs of one job each get what their own level allows, whichever of them comes first.
TEST(OutputMetadata, EachOutputIsWrittenAtItsOwnLevel) {
    // Both orders appear, as with {0, 4} and {4, 0}, so one output's level cannot carry over to
    // the other, whichever is processed first.
    const std::pair<int, int> level_pairs[] = {{0, 4}, {4, 0}, {1, 3}, {3, 2}};
    for (const auto& [left_level, right_level] : level_pairs) {
        SCOPED_TRACE(std::to_string(left_level) + "/" + std::to_string(right_level));
        fixture::TempDir dir;
        const std::string source = make_tagged_source(dir);
        const std::string left = dir.file("l.wav"), right = dir.file("r.wav");
        ASSERT_NO_FATAL_FAILURE(split_at_levels(source, {{left, left_level}, {right, right_level}}));
        // Each output is paired with the position of the source channel it carries: index 0 with
        // left, index 1 with right.
        for (const auto& [path, level, map] : {std::tuple{left, left_level, SF_CHANNEL_MAP_LEFT},
                                               std::tuple{right, right_level, SF_CHANNEL_MAP_RIGHT}}) {
            const WrittenMetadata m = read_metadata(path);
            EXPECT_EQ(m.frames, 4800) << path;
            EXPECT_EQ(m.bext, level >= 1) << path;
            EXPECT_EQ(m.title, level >= 2 ? "Scene 12" : "") << path;
            EXPECT_EQ(m.umid, level >= 3) << path;
            // Only equality is tested, so below level 4 any other map, including INVALID, passes.
            EXPECT_EQ(m.map == map, level >= 4) << path;
        }
    }
}

TEST(OutputMetadata, RefusedBroadcastRecordFailsWithTheAudioComplete) {
    fixture::TempDir dir;
    const std::string source = make_tagged_source(dir);
    // AIFF targets; the job is expected to have libsndfile refuse the broadcast record for them.
    const std::string left = dir.file("l.aif"), right = dir.file("r.aif");
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    SF_BROADCAST_INFO bext = make_bext();
    for (const std::string& path : {left, right}) dsp_sc_adj_output_bext(ctx.handle(), ctx.output(path), bext);
    // The split reports failure, yet the context still ends cleanly and both files hold the full
    // audio.
    EXPECT_EQ(dsp_sc_do_split(ctx.handle()), 0);
    // Only the leading part of the message is matched; libsndfile's own text follows
    // "[libsndfile]:". The first output named is the left one.
    EXPECT_NE(ctx.error().find("Could not add BWF info to output file \"" + left + "\".\n[libsndfile]:"),
              std::string::npos)
        << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const Sound in = read_sound(source), l = read_sound(left), r = read_sound(right);
    ASSERT_EQ(l.frames(), 4800);
    ASSERT_EQ(r.frames(), 4800);
    // Every frame of each output matches its source channel, so the refusal leaves the audio
    // intact.
    for (long f = 0; f < 4800; ++f) {
        ASSERT_EQ(l.at(f, 0), in.at(f, 0));
        ASSERT_EQ(r.at(f, 0), in.at(f, 1));
    }
}

TEST(OutputMetadata, RefusedBroadcastRecordLeavesConvertSucceeding) {
    fixture::TempDir dir;
    const std::string source = make_tagged_source(dir);
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    SF_BROADCAST_INFO bext = make_bext();
    dsp_sc_adj_output_bext(ctx.handle(), ctx.output(dir.file("out.aif")), bext);
    // Unlike the split above, convert still returns 1 after the same refusal; the refusal appears
    // only in the error text.
    EXPECT_EQ(dsp_sc_do_convert(ctx.handle()), 1);
    EXPECT_NE(ctx.error().find("Could not add BWF info"), std::string::npos);
}

// A stored mask becomes the map; the map array holds one entry per output channel, so a mask with
// more speakers than channels gives only the first ones.
TEST(OutputMetadata, StoredMaskIsWrittenForTheOutputsChannels) {
    fixture::TempDir dir;
    const std::string source = make_tagged_source(dir);
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    const int left = ctx.output(dir.file("l.wav"));
    const int right = ctx.output(dir.file("r.wav"));
    // A mono output has room for one position, and it receives the first speaker of the mask.
    dsp_sc_adj_output_channel_mask(ctx.handle(), left, 0x4 | 0x8);  // C, LFE: only C fits a mono file
    dsp_sc_adj_output_channel_mask(ctx.handle(), right, 0x3FFFF);   // every speaker
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    EXPECT_EQ(read_metadata(dir.file("l.wav")).map, SF_CHANNEL_MAP_CENTER);
    // The lowest bit of the full mask is front left, so the mono output that carries the source's
    // right channel reads back as LEFT.
    EXPECT_EQ(read_metadata(dir.file("r.wav")).map, SF_CHANNEL_MAP_LEFT);
}

TEST(OutputMetadata, StereoMaskOnAConvertedFile) {
    fixture::TempDir dir;
    const std::string source = make_tagged_source(dir);
    const std::string out = dir.file("out.wav");
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    const int index = ctx.output(out);
    // Two bits for two channels: positions are given in bit order.
    dsp_sc_adj_output_channel_mask(ctx.handle(), index, 0x200 | 0x400);  // side left, side right
    ASSERT_EQ(dsp_sc_do_convert(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    // The array is sized for the two channels of the converted output.
    int map[2] = {};
    ASSERT_EQ(sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map, sizeof map), SF_TRUE);
    sf_close(file);
    // The lower bit becomes channel 0's position and the higher bit channel 1's.
    EXPECT_EQ(map[0], SF_CHANNEL_MAP_SIDE_LEFT);
    EXPECT_EQ(map[1], SF_CHANNEL_MAP_SIDE_RIGHT);
}

// The sub-format names the encoding: it replaces the chosen one instead of being ORed into it
// (24-bit PCM OR 16-bit PCM would still be 24-bit PCM).
TEST(OutputMetadata, SubFormatReplacesTheEncoding) {
    fixture::TempDir dir;
    const std::string source = make_tagged_source(dir);
    const std::string out = dir.file("out.wav");
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    const int index = ctx.output(out);
    // A stereo split needs a second output; only the first has its format adjusted.
    ctx.output(dir.file("other.wav"));
    dsp_sc_adj_output_format(ctx.handle(), index, 1, 24, 48000, 0);
    dsp_sc_adj_output_media_type_ex(ctx.handle(), index, SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_PCM_16);
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const Sound written = read_sound(out);
    // The whole format value is compared, so the container must stay plain WAV while the encoding
    // becomes 16-bit PCM.
    EXPECT_EQ(written.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(written.frames(), 4800);
}

// A container without broadcast records, strings or chunks refuses all three; each refusal has
// its own message, the audio is still written and convert still succeeds.
TEST(OutputMetadata, EachRefusalHasItsOwnMessage) {
    fixture::TempDir dir;
    const std::string source = make_tagged_source(dir);
    // The .au output receives a broadcast record, a UMID and level 3, which covers both strings.
    const std::string out = dir.file("out.au");
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    const int index = ctx.output(out);
    SF_BROADCAST_INFO bext = make_bext();
    UMID_CHUNK umid = make_umid();
    dsp_sc_adj_output_bext(ctx.handle(), index, bext);
    dsp_sc_adj_output_umid(ctx.handle(), index, umid);
    dsp_sc_adj_output_info_level(ctx.handle(), index, 3);  // no channel map
    // Convert returns 1 although all four metadata items are refused.
    EXPECT_EQ(dsp_sc_do_convert(ctx.handle()), 1);
    const std::string text = ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    // The audio is written in full despite the refusals.
    EXPECT_EQ(read_sound(out).frames(), 4800);

    // Each message runs up to the library's text and ends with a line feed.
    const std::vector<std::string> expected = {
        "\ndo_convert():\n",
        "Could not add BWF info to output file \"" + out + "\".\n[libsndfile]:",
        "Could not add string info to output file \"" + out + "\".\nid= \"1\", \"Scene 12\"\n\".\n[libsndfile]:",
        "Could not add string info to output file \"" + out + "\".\nid= \"4\", \"Dialogue\"\n\".\n[libsndfile]:",
        "Could not add 'umid' chunk data to file \"" + out + "\".\n[libsndfile]:",
    };
    // The text is read as a sequence: each expected start must begin exactly where the previous
    // message ended.
    std::size_t at = 0;
    for (const std::string& start : expected) {
        const std::size_t found = text.find(start, at);
        // Matching at a later position would mean extra text before it, and npos would mean the
        // message is missing; both fail.
        ASSERT_EQ(found, at) << "expected \"" << start << "\" at " << at << " in:\n" << text;
        // A start that ends in a line feed is complete. Otherwise libsndfile's text follows, up to
        // the next line feed. Example: after "\ndo_convert():\n" (15 chars) at becomes 15.
        at = start.back() == '\n' ? found + start.size() : text.find('\n', found + start.size()) + 1;
        // If no line feed follows, find returns npos and npos + 1 wraps to 0, which this check
        // catches.
        ASSERT_NE(at, 0u) << text;
    }
    // The text must end right after the last message, so no unexpected message was added.
    EXPECT_EQ(at, text.size()) << text;
}

}  // namespace

namespace {

std::vector<int> channel_map_of(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // An unopenable file and a file with no stored map both yield an empty vector.
    if (file == nullptr) return {};
    std::vector<int> map(static_cast<size_t>(info.channels));
    const bool has_one =
        sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))) == SF_TRUE;
    sf_close(file);
    // The map is returned only when libsndfile answered SF_TRUE.
    return has_one ? map : std::vector<int>{};
}

// A stereo source without a map of its own is front left and front right, as a stereo file's
// default map is; its split outputs say so, and combining them again is quiet.
TEST(OutputMetadata, SplitOutputsOfAStereoFileWithoutAMapAreLeftAndRight) {
    fixture::TempDir dir;
    const std::string source = dir.file("plain.wav"), left = dir.file("l.wav"), right = dir.file("r.wav");
    // Plain WAVE with 16-bit PCM; the fixture check below confirms that no map is stored.
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4800, noise);
    ASSERT_TRUE(channel_map_of(source).empty()) << "the fixture has no map";
    {
        // This context lives only in this block, so the combine below can declare its own ctx.
        Context ctx;
        ASSERT_EQ(ctx.input(source), 1);
        ctx.output(left);
        ctx.output(right);
        ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
        // The split must succeed without writing any message about the missing map.
        EXPECT_EQ(ctx.error(), "");
    }
    // Each mono output gets a one-entry map: LEFT for channel 0, RIGHT for channel 1.
    EXPECT_EQ(channel_map_of(left), std::vector<int>{SF_CHANNEL_MAP_LEFT});
    EXPECT_EQ(channel_map_of(right), std::vector<int>{SF_CHANNEL_MAP_RIGHT});
    // An independent reader agrees: front left, front right.
    const std::string probe = "mediainfo --Inform='Audio;%ChannelPositions%' " + quoted(left) + " " + quoted(right) +
                              " > " + quoted(dir.file("positions.txt"));
    // The command's output is redirected to positions.txt, which is read back below.
    ASSERT_EQ(fixture::run_command(probe), 0);
    std::FILE* text = std::fopen(dir.file("positions.txt").c_str(), "r");
    char positions[64] = {};
    // fgets reads one line of at most 63 characters; the tool prints both files' positions on that
    // single line with no separator.
    ASSERT_NE(std::fgets(positions, sizeof positions, text), nullptr);
    std::fclose(text);
    EXPECT_STREQ(positions, "Front: LFront: R\n");

    Context ctx;
    ASSERT_EQ(ctx.input(left), 1);
    ASSERT_EQ(ctx.input(right), 1);
    ctx.output(dir.file("lr.wav"));
    ASSERT_EQ(dsp_sc_do_combine(ctx.handle()), 1) << ctx.error();
    EXPECT_EQ(ctx.error(), "");
    EXPECT_EQ(ctx.end(), 1);
    // Combining the two outputs restores a two-entry left/right map, and the job stays silent.
    EXPECT_EQ(channel_map_of(dir.file("lr.wav")), (std::vector<int>{SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT}));
}

// Mono inputs that both say front centre describe no layout: the combined file keeps its
// container's own and the job says nothing of it. A stored mask that libsndfile refuses is still
// reported.
TEST(OutputMetadata, CombiningTwoCentreChannelsIsQuietAndARefusedMaskIsNot) {
    fixture::TempDir dir;
    const std::string a = dir.file("a.wav"), b = dir.file("b.wav");
    for (const std::string& path : {a, b})
        write_int_file(path, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 1, 480, noise);
    // This checks the fixture rather than the job: a mono WAVE extensible file reads back as
    // centre.
    ASSERT_EQ(channel_map_of(a), std::vector<int>{SF_CHANNEL_MAP_CENTER}) << "mono WAVE extensible says centre";
    {
        Context ctx;
        ASSERT_EQ(ctx.input(a), 1);
        ASSERT_EQ(ctx.input(b), 1);
        ctx.output(dir.file("ab.wav"));
        ASSERT_EQ(dsp_sc_do_combine(ctx.handle()), 1) << ctx.error();
        // An empty error text shows that the matching centre positions are not reported.
        EXPECT_EQ(ctx.error(), "");
    }
    Context ctx;
    ASSERT_EQ(ctx.input(a), 1);
    ASSERT_EQ(ctx.input(b), 1);
    const int index = ctx.output(dir.file("masked.wav"));
    dsp_sc_adj_output_channel_mask(ctx.handle(), index, 0x4);  // one speaker for two channels
    ASSERT_EQ(dsp_sc_do_combine(ctx.handle()), 1) << ctx.error();
    // The combine still returns 1; only the message records that the mask was refused.
    EXPECT_NE(ctx.error().find("do_combine(): Could not set channel mask \"" + dir.file("masked.wav") + "\"."),
              std::string::npos)
        << ctx.error();
}

}  // namespace

namespace {

// A LIST/INFO chunk with these fields, each given as its body (a text with its NUL, or nothing).
fixture::Chunk info_list(const std::vector<fixture::Chunk>& fields) {
    // A LIST body begins with its four-character type "INFO", followed by each field chunk.
    fixture::Bytes body = fixture::text("INFO");
    for (const fixture::Chunk& field : fields) fixture::put_chunk(body, field, false);
    return fixture::chunk("LIST", body);
}

// The text followed by one NUL byte, so "Stage B" becomes 8 bytes.
fixture::Bytes info_text(const std::string& text) { return fixture::cat(fixture::text(text), fixture::Bytes{0}); }

// 16-bit PCM frames with a signal of their own on each channel (and for each seed).
fixture::Bytes pcm16(int channels, int frames, int seed) {
    fixture::Bytes data;
    // Each value is truncated to 16 bits and stored little-endian. For f = 1, c = 1 and seed = 0
    // it is 131 + 7919 = 8050; at 300 frames the largest value here, 53090, does not wrap.
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            fixture::put_le(data, static_cast<uint16_t>(f * 131 + c * 7919 + seed * 3001), 2);
    return data;
}

std::string string_of(const std::string& path, int type) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return "<not opened>";
    const char* text = sf_get_string(file, type);
    // sf_get_string returns null for a string that is not present.
    std::string value = text != nullptr ? text : "<none>";
    sf_close(file);
    return value;
}

struct EmptyInfoCase {
    const char* name;
    std::vector<fixture::Chunk> fields;
    const char* artist;  // what the outputs' artist reads as
};

// libsndfile, sox and ffmpeg all read these files; the empty field only has nothing to carry.
const std::vector<EmptyInfoCase> kEmptyInfoCases = {
    {"EmptyTitle", {fixture::chunk("INAM", {}), fixture::chunk("IART", info_text("Stage B"))}, "Stage B"},
    {"TitleOfOneNul", {fixture::chunk("INAM", {0}), fixture::chunk("IART", info_text("Stage B"))}, "Stage B"},
    {"EmptyComment", {fixture::chunk("IART", info_text("Stage B")), fixture::chunk("ICMT", {})}, "Stage B"},
    {"CommentOfOneNul", {fixture::chunk("IART", info_text("Stage B")), fixture::chunk("ICMT", {0})}, "Stage B"},
    {"EmptyInfoList", {}, "<none>"},
};

// gtest prints a case by its name instead of dumping the struct's bytes.
void PrintTo(const EmptyInfoCase& c, std::ostream* os) { *os << c.name; }

class EmptyInfoField : public ::testing::TestWithParam<EmptyInfoCase> {};

TEST_P(EmptyInfoField, SplitAndCombineSucceedWithTheOtherFields) {
    const EmptyInfoCase& c = GetParam();
    fixture::TempDir dir;
    const std::string stereo = dir.file("stereo.wav"), left = dir.file("l.wav"), right = dir.file("r.wav");
    // 300 stereo frames, with the case's LIST/INFO chunk as an extra chunk.
    fixture::write_file(stereo, fixture::wav(2, 48000, 16, pcm16(2, 300, 0), {info_list(c.fields)}));
    {
        Context ctx;
        ASSERT_EQ(ctx.input(stereo), 1);
        ctx.output(left);
        ctx.output(right);
        EXPECT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
        // Neither an empty field nor a NUL-only field may produce a message.
        EXPECT_EQ(ctx.error(), "");
        ASSERT_EQ(ctx.end(), 1);
    }
    const Sound in = read_sound(stereo), l = read_sound(left), r = read_sound(right);
    ASSERT_EQ(in.frames(), 300);
    ASSERT_EQ(l.frames(), 300);
    ASSERT_EQ(r.frames(), 300);
    // The split must be sample-exact despite the odd fields.
    for (long f = 0; f < 300; ++f) {
        ASSERT_EQ(l.at(f, 0), in.at(f, 0)) << f;
        ASSERT_EQ(r.at(f, 0), in.at(f, 1)) << f;
    }
    for (const std::string& out : {left, right}) {
        EXPECT_EQ(string_of(out, SF_STR_ARTIST), c.artist) << out;
        // Title and comment fields that are empty or hold only a NUL are not carried into the
        // outputs; the artist is kept when the case gives one.
        EXPECT_EQ(string_of(out, SF_STR_TITLE), "<none>") << out;
        EXPECT_EQ(string_of(out, SF_STR_COMMENT), "<none>") << out;
    }

    // Combine takes its strings from the first input.
    const std::string a = dir.file("a.wav"), b = dir.file("b.wav"), joined = dir.file("ab.wav");
    // Seeds 1 and 2 make the two inputs differ, so swapped channels in the combined file would be
    // caught.
    fixture::write_file(a, fixture::wav(1, 48000, 16, pcm16(1, 300, 1), {info_list(c.fields)}));
    fixture::write_file(b, fixture::wav(1, 48000, 16, pcm16(1, 300, 2), {info_list(c.fields)}));
    {
        Context ctx;
        ASSERT_EQ(ctx.input(a), 1);
        ASSERT_EQ(ctx.input(b), 1);
        ctx.output(joined);
        EXPECT_EQ(dsp_sc_do_combine(ctx.handle()), 1) << ctx.error();
        EXPECT_EQ(ctx.error(), "");
        ASSERT_EQ(ctx.end(), 1);
    }
    const Sound sa = read_sound(a), sb = read_sound(b), ab = read_sound(joined);
    ASSERT_EQ(ab.info.channels, 2);
    ASSERT_EQ(ab.frames(), 300);
    for (long f = 0; f < 300; ++f) {
        // Channel 0 comes from the first input and channel 1 from the second.
        ASSERT_EQ(ab.at(f, 0), sa.at(f, 0)) << f;
        ASSERT_EQ(ab.at(f, 1), sb.at(f, 0)) << f;
    }
    EXPECT_EQ(string_of(joined, SF_STR_ARTIST), c.artist);
    // The empty title of the first input yields no title, not an empty one.
    EXPECT_EQ(string_of(joined, SF_STR_TITLE), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Fields, EmptyInfoField, ::testing::ValuesIn(kEmptyInfoCases),
                         [](const ::testing::TestParamInfo<EmptyInfoCase>& param_info) {
                             // Instances are named after their case, for example
                             // Fields/EmptyInfoField.SplitAndCombineSucceedWithTheOtherFields/EmptyTitle.
                             return std::string(param_info.param.name);
                         });

}  // namespace
