// The processing context: outputs and their settings, reset, error text, completing outputs.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context_registry.h"
#include "dsp_context.h"
#include "output_job.h"
#include "sound_files.h"
#include "talvorn/dsp_sc.h"
#include "temp_dir.h"

namespace {

using talvorn::dsp_context;

// A new context has no inputs or outputs, WAVEX as its default container, a zero-channel
// interleaved default descriptor, and no error text.
TEST(Context, StartsEmpty) {
    dsp_context context;
    EXPECT_TRUE(context.inputs.empty());
    EXPECT_TRUE(context.outputs.empty());
    EXPECT_EQ(context.default_sf_format, SF_FORMAT_WAVEX);
    EXPECT_EQ(context.default_descriptor.channels, 0);
    EXPECT_TRUE(context.default_descriptor.interleaved);
    EXPECT_EQ(context.error_text, "");
}

// Outputs get indexes in the order they are added. Each starts at info level 2147483647.
// info_level returns 0 for an index with no output.
TEST(Context, AddOutputSetsTheLargestInfoLevel) {
    dsp_context context;
    int index = -1;
    ASSERT_TRUE(context.add_output("/tmp/a.wav", index));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(context.add_output("/tmp/b.wav", index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(context.outputs.at(1).info_level, 2147483647);
    EXPECT_EQ(context.outputs[1].path, "/tmp/b.wav");
    EXPECT_EQ(context.info_level(5), 0);
}

// The bext and UMID are changed after being set. The stored values must keep the old bytes, so
// each setter copies rather than keeps a reference.
TEST(Context, SettersStoreCopiesForTheirOutput) {
    dsp_context context;
    int index = -1;
    ASSERT_TRUE(context.add_output("/tmp/a.wav", index));
    SF_BROADCAST_INFO bext{};
    std::strcpy(bext.description, "desc");
    UMID_CHUNK umid{};
    umid.data[0] = 9;
    EXPECT_TRUE(context.adj_output_info_level(0, 3));
    EXPECT_TRUE(context.adj_output_channel_mask(0, 0x3F));
    EXPECT_TRUE(context.adj_output_umid(0, umid));
    EXPECT_TRUE(context.adj_output_bext(0, bext));
    bext.description[0] = 'X';
    umid.data[0] = 1;
    EXPECT_EQ(context.info_level(0), 3);
    EXPECT_EQ(context.outputs.at(0).channel_mask, 0x3F);
    EXPECT_EQ(context.outputs.at(0).umid.value().data[0], 9);
    EXPECT_STREQ(context.outputs.at(0).bext.value().description, "desc");
}

TEST(Context, SettersWithAnIndexThatNamesNoOutputChangeNothing) {
    dsp_context context;
    int index = -1;
    ASSERT_TRUE(context.add_output("/tmp/a.wav", index));
    SF_BROADCAST_INFO bext{};
    UMID_CHUNK umid{};
    // Negative indexes, one past the end, and both ends of the int range.
    for (int bad : {-1, 1, 7, 2147483647, -2147483647 - 1}) {
        EXPECT_FALSE(context.adj_output_info_level(bad, 3));
        EXPECT_FALSE(context.adj_output_channel_mask(bad, 3));
        EXPECT_FALSE(context.adj_output_umid(bad, umid));
        EXPECT_FALSE(context.adj_output_bext(bad, bext));
        EXPECT_FALSE(context.adj_output_format(bad, 2, 16, 48000, 0));
        EXPECT_FALSE(context.adj_output_media_type(bad, 9));
        EXPECT_FALSE(context.adj_output_media_type_ex(bad, 9, 2));
    }
    // No call added an output or set any field, and none wrote error text.
    ASSERT_EQ(context.outputs.size(), 1u);
    const talvorn::OutputRecord& record = context.outputs[0];
    EXPECT_EQ(record.info_level, 2147483647);
    EXPECT_FALSE(record.channel_mask);
    EXPECT_FALSE(record.umid);
    EXPECT_FALSE(record.bext);
    EXPECT_FALSE(record.descriptor);
    EXPECT_FALSE(record.sf_format);
    EXPECT_FALSE(record.sub_format);
    EXPECT_EQ(context.error_text, "");

    // Through the C entry points, a fresh handle has no output 0, so both setters return 0.
    int handle = 0;
    ASSERT_EQ(dsp_sc_start(handle), 1);
    EXPECT_EQ(dsp_sc_adj_output_media_type(handle, 0, 1), 0);
    EXPECT_EQ(dsp_sc_adj_output_info_level(handle, 0, 1), 0);
    EXPECT_EQ(dsp_sc_end(handle), 1);
}

// The descriptor takes 500 frames from the context's default. A last argument of 7 gives is_float,
// and the layout has one entry per channel with that frame count.
TEST(Context, OutputFormatTakesFramesAndLayoutFromTheDefault) {
    dsp_context context;
    context.default_descriptor.frames = 500;
    int index = -1;
    ASSERT_TRUE(context.add_output("/tmp/a.wav", index));
    ASSERT_TRUE(context.adj_output_format(0, 2, 24, 96000, 7));
    const auto& f = context.outputs.at(0).descriptor.value();
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.bits, 24);
    EXPECT_EQ(f.samplerate, 96000);
    EXPECT_TRUE(f.is_float);
    EXPECT_EQ(f.frames, 500);
    ASSERT_EQ(f.layout.size(), 2u);
    EXPECT_EQ(f.layout[1].count, 500);
    EXPECT_FALSE(context.outputs[0].sf_format) << "the format code is chosen later";
}

TEST(Context, MediaTypeChoosesTheContainersFormat) {
    dsp_context context;
    int index = -1;
    ASSERT_TRUE(context.add_output("/tmp/a.wav", index));
    ASSERT_TRUE(context.add_output("/tmp/b.wav", index));
    // Without a format: nothing is accepted for 0 channels, the bare container stays.
    ASSERT_TRUE(context.adj_output_media_type(1, 9));
    // Media type 9 on an output without a format gives big-endian AIFF with no encoding.
    EXPECT_EQ(context.outputs[1].sf_format, SF_ENDIAN_BIG | SF_FORMAT_AIFF);
    EXPECT_TRUE(context.outputs[1].descriptor) << "the choice leaves an all-zero descriptor";

    // Once the output has 2 channels at 16 bits, the same media type adds 16-bit PCM to the
    // container.
    ASSERT_TRUE(context.adj_output_format(0, 2, 16, 44100, 0));
    ASSERT_TRUE(context.adj_output_media_type(0, 9));
    EXPECT_EQ(context.outputs[0].sf_format, SF_ENDIAN_BIG | SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    ASSERT_TRUE(context.adj_output_media_type(0, 1));
    EXPECT_EQ(context.outputs[0].sf_format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The _ex form takes an encoding as well. It is stored as sub_format and combined with the
    // container.
    ASSERT_TRUE(context.adj_output_media_type_ex(0, 2, SF_FORMAT_FLOAT));
    EXPECT_EQ(context.outputs[0].sf_format, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    EXPECT_EQ(context.outputs[0].sub_format, SF_FORMAT_FLOAT);
    // Passing SF_FORMAT_FLAC as the media type gives FLAC, with 16-bit PCM from the descriptor's
    // bits.
    ASSERT_TRUE(context.adj_output_media_type(0, SF_FORMAT_FLAC));
    EXPECT_EQ(context.outputs[0].sf_format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

// Fills each table the context keeps and completes one output through a finished job before
// clearing.
TEST(Context, ClearForgetsEveryTable) {
    fixture::TempDir folder;
    auto path = folder.file("in.wav");
    talvorn_test::write_sound_file(path, {});
    dsp_context context;
    int channels = 0, index = -1;
    ASSERT_TRUE(context.add_input(path.c_str(), channels));
    ASSERT_TRUE(context.add_output(folder.file("out.wav").c_str(), index));
    UMID_CHUNK umid{};
    SF_BROADCAST_INFO bext{};
    context.adj_output_format(0, 2, 16, 44100, 0);
    context.adj_output_media_type_ex(0, 1, SF_FORMAT_PCM_24);
    context.adj_output_channel_mask(0, 3);
    context.adj_output_umid(0, umid);
    context.adj_output_bext(0, bext);
    context.adj_output_info_level(0, 4);
    context.outputs[0].chunk = SF_CHUNK_INFO{};
    context.append_error("something\n");
    {
        talvorn::OutputJob job(context, talvorn::OutputRole::convert);
        ASSERT_TRUE(job.add({0}));
        ASSERT_TRUE(context.open_output(0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100)->is_open());
        ASSERT_TRUE(job.finish()) << context.error_text;
    }
    ASSERT_TRUE(context.outputs[0].file);

    // clear empties inputs and outputs, drops error text, and restores the defaults. The finished
    // file stays on disk.
    EXPECT_TRUE(context.clear());
    EXPECT_TRUE(context.inputs.empty());
    EXPECT_TRUE(context.outputs.empty()) << "every output's record, settings and file included";
    EXPECT_EQ(context.error_text, "");
    EXPECT_EQ(context.default_sf_format, SF_FORMAT_WAVEX);
    EXPECT_EQ(context.default_descriptor.channels, 0);
    EXPECT_TRUE(std::filesystem::exists(folder.file("out.wav"))) << "what its job completed stays";
}

TEST(Context, GetErrorCopiesWhatFits) {
    dsp_context context;
    context.append_error("Error: one\n");
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    // Sizes of 0 and below write nothing at all.
    EXPECT_TRUE(context.get_error(buffer, 0));
    EXPECT_TRUE(context.get_error(buffer, -3));
    EXPECT_EQ(buffer[0], 'x');
    // A size of 1 has room only for the terminating NUL.
    EXPECT_TRUE(context.get_error(buffer, 1));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
    // A size of 5 copies 4 characters and a NUL and touches nothing past them.
    EXPECT_TRUE(context.get_error(buffer, 5));
    EXPECT_STREQ(buffer, "Erro");
    EXPECT_EQ(buffer[5], 'x');
    EXPECT_TRUE(context.get_error(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Error: one\n");
    // Reading the text twice gives it twice, so get_error leaves the text in place.
    EXPECT_TRUE(context.get_error(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Error: one\n");
    // A null buffer is accepted and returns true.
    EXPECT_TRUE(context.get_error(nullptr, 10));

    // A NUL inside the text ends the copy.
    context.error_text.push_back('\0');
    context.append_error("hidden");
    EXPECT_TRUE(context.get_error(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Error: one\n");
}

TEST(Context, LibraryErrorsHaveTheirOwnLine) {
    dsp_context context;
    // Each call adds the message, a newline, and the library's name in brackets followed by its
    // text. A newline follows unless the last argument is false.
    context.append_library_error("Could not open output file \"/x.wav\".", "libsndfile", "System error.");
    context.append_library_error("Error creating", "libsoxr", "bad rate", false);
    EXPECT_EQ(context.error_text,
              "Could not open output file \"/x.wav\".\n[libsndfile]:System error.\nError creating\n[libsoxr]:bad rate");
}

// Opens output 0 of the context in a job of its own, writes to it, and lets the job end without
// finishing, as an operation that failed half-way does.
void leave_an_output_unwritten(dsp_context& context, const std::string& path) {
    int index = -1;
    ASSERT_TRUE(context.add_output(path.c_str(), index));
    // The job is destroyed when the function returns, without finish, so the output stays
    // unfinished.
    talvorn::OutputJob job(context, talvorn::OutputRole::convert);
    ASSERT_TRUE(job.add({index}));
    auto& out = context.open_output(index, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000);
    ASSERT_TRUE(out->is_open()) << out->strerror();
    std::vector<short> samples(1000, 1);
    // The samples are written, but the job never completes the file.
    out->writef_short(samples.data(), static_cast<sf_count_t>(samples.size()));
}

// clear reports the unfinished output with result 0 and the text below, yet still empties the
// outputs and removes what was written.
TEST(Context, AnOutputItsOperationLeftUnwrittenFailsClear) {
    fixture::TempDir folder;
    int handle = 0;
    ASSERT_EQ(dsp_sc_start(handle), 1);
    dsp_context* context = talvorn::registry::find(handle);
    ASSERT_NE(context, nullptr);
    leave_an_output_unwritten(*context, folder.file("out.wav"));
    EXPECT_EQ(dsp_sc_clear(handle), 0);
    char buffer[512];
    ASSERT_EQ(dsp_sc_get_error(handle, buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), "Error: Could not complete output file \"" + folder.file("out.wav") +
                                       "\".\n[libsndfile]:Its operation failed; the file was not written.\n");
    EXPECT_TRUE(context->outputs.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0) << "nothing written is left";
    // The context is reset all the same and works on.
    EXPECT_EQ(dsp_sc_clear(handle), 1);
    EXPECT_EQ(dsp_sc_end(handle), 1);
}

// dsp_sc_end fails for the same reason as clear, but it still zeroes the handle and removes the
// context from the registry.
TEST(Context, AnOutputItsOperationLeftUnwrittenFailsEnd) {
    fixture::TempDir folder;
    int handle = 0;
    ASSERT_EQ(dsp_sc_start(handle), 1);
    leave_an_output_unwritten(*talvorn::registry::find(handle), folder.file("out.wav"));
    EXPECT_EQ(dsp_sc_end(handle), 0);
    EXPECT_EQ(handle, 0) << "the context is gone all the same";
    EXPECT_EQ(talvorn::registry::find(handle), nullptr);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0) << "nothing written is left";
}

// Outside an operation's set nothing is opened for writing.
TEST(Context, AnOutputOutsideAnOperationIsNotOpened) {
    fixture::TempDir folder;
    dsp_context context;
    int index = -1;
    ASSERT_TRUE(context.add_output(folder.file("a.wav").c_str(), index));
    // The output is not part of any job, so open_output returns a file that is not open.
    // close_output then returns true, and no file is made.
    EXPECT_FALSE(context.open_output(index, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000)->is_open());
    EXPECT_TRUE(context.close_output(index));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
}

}  // namespace
