// Convert and inline: containers by extension, exact copies at an unchanged rate, resampling with a
// complete tail, per-input failures, appending, and refusal of an output that is an input.
#include <gtest/gtest.h>

#include <cmath>

#include "operation_support.h"

using namespace ops_test;

namespace {

// Exercises dsp_sc_do_convert and dsp_sc_do_inline end to end through the Context fixture. Each
// test writes source files into a temporary directory, registers inputs and outputs, optionally
// adjusts an output with dsp_sc_adj_output_format, runs the operation, then calls ctx.end() before
// inspecting the files with read_sound. Failures are checked through the accumulated error text
// and by what is left on disk. tagged_value gives each frame a distinct value that repeats every
// 20000 frames: (frame % 20000 + 1) is shifted into the top 16 bits so it survives 16-bit storage,
// and the largest value, 20000 << 16 = 1310720000, still fits in an int.
int tagged_value(long frame) { return (static_cast<int>(frame % 20000) + 1) << 16; }

TEST(Convert, ToFlacAtTheSameRateKeepsEverySample) {
    fixture::TempDir dir;
    const std::string source = dir.file("in.wav"), out = dir.file("out.flac");
    // 48001 frames is one second plus one frame at 48000 Hz, stored as 24-bit PCM, which FLAC
    // holds losslessly.
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 48001, noise);
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    ctx.output(out);
    ASSERT_EQ(dsp_sc_do_convert(ctx.handle()), 1) << ctx.error();
    // A successful call still leaves its header line in the error text, and nothing after it.
    EXPECT_EQ(ctx.error(), "\ndo_convert():\n");
    ASSERT_EQ(ctx.end(), 1);
    const Sound in = read_sound(source), converted = read_sound(out);
    ASSERT_TRUE(converted.opened);
    EXPECT_EQ(converted.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(converted.info.samplerate, 48000);
    EXPECT_EQ(converted.info.channels, 2);
    // The rate is unchanged, so no resampling happens and every sample must match exactly.
    EXPECT_EQ(converted.samples, in.samples);
}

TEST(Convert, ResamplesToTheOutputsRateWithTheWholeTail) {
    fixture::TempDir dir;
    // Covers a single frame, a tenth of a second, exactly one second, and one frame past a second,
    // so the resampler's tail is checked at several lengths.
    for (long frames : {1L, 4800L, 44100L, 44101L}) {
        const std::string source = dir.file("in.wav"), out = dir.file("out.wav");
        write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, frames, [](long f, int c) {
            // An amplitude of 1.5e9 stays below the int maximum of about 2.147e9. Adding c to the
            // phase makes the two channels differ.
            return static_cast<int>(1.5e9 * std::sin(0.02 * static_cast<double>(f) + c));
        });
        Context ctx;
        ASSERT_EQ(ctx.input(source), 1);
        const int index = ctx.output(out);
        // Asks for 16 bits at 48000 Hz on this output. The checks below confirm that the rate is
        // taken while the channel count still comes from the input.
        dsp_sc_adj_output_format(ctx.handle(), index, 1, 16, 48000, 0);
        ASSERT_EQ(dsp_sc_do_convert(ctx.handle()), 1) << ctx.error();
        ASSERT_EQ(ctx.end(), 1);
        const Sound converted = read_sound(out);
        EXPECT_EQ(converted.info.samplerate, 48000);
        EXPECT_EQ(converted.info.channels, 2) << "the input's channel count wins";
        // The expected length is frames * 48000 / 44100, rounded. For example, 4800 frames gives
        // 5224.49, rounded to 5224, and 44100 gives exactly 48000. The tolerance allows one frame
        // either way.
        EXPECT_NEAR(static_cast<double>(converted.frames()),
                    std::round(static_cast<double>(frames) * 48000.0 / 44100.0), 1.0)
            << frames;
    }
}

// Ringing above full scale clips in an integer output instead of wrapping to the other sign.
TEST(Convert, ResampledFullScaleClipsInsteadOfWrapping) {
    fixture::TempDir dir;
    const std::string source = dir.file("square.wav"), out = dir.file("out.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 48000, [](long f, int c) {
        // Builds a square wave that switches every 300 frames between values near the positive and
        // negative int extremes. Channel 1 is shifted by 100 frames. Resampling such edges rings
        // past full scale.
        return ((f + 100L * c) / 300) % 2 == 0 ? 0x7FFFFF00 : static_cast<int>(0x80000100u);
    });
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    const int index = ctx.output(out);
    // Resamples 48000 Hz down to 44100 Hz at 24 bits, so the ringing has to be stored in an
    // integer format.
    dsp_sc_adj_output_format(ctx.handle(), index, 2, 24, 44100, 0);
    ASSERT_EQ(dsp_sc_do_convert(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const Sound converted = read_sound(out);
    ASSERT_GT(converted.frames(), 2);
    int wrapped = 0;
    for (int c = 0; c < 2; ++c)
        for (long f = 1; f + 1 < converted.frames(); ++f) {
            // A wrapped sample shows up as an isolated spike: a jump of more than 1.2 from the
            // previous sample and again to the next one. A genuine square-wave edge makes only one
            // large step.
            const double before = converted.at(f - 1, c), here = converted.at(f, c), after = converted.at(f + 1, c);
            wrapped += std::fabs(here - before) > 1.2 && std::fabs(after - here) > 1.2;
        }
    EXPECT_EQ(wrapped, 0);
}

TEST(Convert, EveryCallAddsItsHeaderLine) {
    fixture::TempDir dir;
    Context ctx;
    // With no inputs the call fails. It is made twice to show that the header and error are
    // appended again rather than replaced.
    EXPECT_EQ(dsp_sc_do_convert(ctx.handle()), 0);
    EXPECT_EQ(dsp_sc_do_convert(ctx.handle()), 0);
    EXPECT_EQ(ctx.error(), "\ndo_convert():\nError: No input files\n\ndo_convert():\nError: No input files\n");
}

TEST(Convert, NeedsAsManyOutputsAsInputs) {
    fixture::TempDir dir;
    const std::string a = dir.file("a.wav"), b = dir.file("b.wav");
    write_int_file(a, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 10, noise);
    write_int_file(b, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 10, noise);
    Context ctx;
    ctx.input(a);
    ctx.input(b);
    // Three outputs for two inputs: a count that differs from the inputs' count is refused with
    // the message below.
    for (const char* name : {"x.wav", "y.wav", "z.wav"}) ctx.output(dir.file(name));
    EXPECT_EQ(dsp_sc_do_convert(ctx.handle()), 0);
    EXPECT_EQ(ctx.error(), "\ndo_convert():\nError: Not enough output files for input files.\n");
}

// The outputs are one set: one that cannot be opened leaves every other target unwritten too.
TEST(Convert, AnOutputThatCannotOpenFailsEveryOutput) {
    fixture::TempDir dir;
    const std::string a = dir.file("a.wav"), b = dir.file("b.wav");
    write_int_file(a, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 100, noise);
    write_int_file(b, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 100, noise);
    Context ctx;
    ctx.input(a);
    ctx.input(b);
    // This folder is never created, so opening this first output fails while the second could
    // open.
    ctx.output(dir.file("missing-folder/x.wav"));
    ctx.output(dir.file("y.aif"));
    EXPECT_EQ(dsp_sc_do_convert(ctx.handle()), 0);
    EXPECT_NE(
        ctx.error().find("Could not open output file \"" + dir.file("missing-folder/x.wav") + "\".\n[libsndfile]:"),
        std::string::npos)
        << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    // The second output must not exist even though it alone could have been written.
    EXPECT_FALSE(fs::exists(dir.file("y.aif")));
    // Only a.wav and b.wav may remain, so neither a partial output nor a temporary file is left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 2) << "temporary file left";
}

TEST(Convert, RefusesAnOutputThatIsAnInput) {
    fixture::TempDir dir;
    const std::string a = dir.file("a.wav");
    write_int_file(a, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 100, noise);
    Context ctx;
    ctx.input(a);
    // The output path is exactly the input path.
    ctx.output(a);
    EXPECT_EQ(dsp_sc_do_convert(ctx.handle()), 0);
    EXPECT_NE(ctx.error().find("same file as input file"), std::string::npos);
    ASSERT_EQ(ctx.end(), 1);
    // The input still holds all its 100 frames, so it was not overwritten.
    EXPECT_EQ(read_sound(a).frames(), 100);
}

// The output named through a link to the second input is that input: appending into it would
// replace it.
TEST(Inline, RefusesAnOutputThatIsAnInput) {
    fixture::TempDir dir;
    const std::string a = dir.file("a.wav"), b = dir.file("b.wav"), link = dir.file("link.wav");
    write_int_file(a, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 100, noise);
    write_int_file(b, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 50, noise);
    // The output is reached through a symlink, so the refusal must resolve the link to b rather
    // than compare path strings.
    fs::create_symlink(b, link);
    Context ctx;
    ctx.input(a);
    ctx.input(b);
    ctx.output(link);
    EXPECT_EQ(dsp_sc_do_inline(ctx.handle()), 0);
    // rfind at position 0 checks that the error text starts with the inline header.
    EXPECT_EQ(ctx.error().rfind("\ndo_inline():\n", 0), 0u) << ctx.error();
    EXPECT_NE(ctx.error().find("same file as input file"), std::string::npos) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    EXPECT_EQ(read_sound(b).frames(), 50);
    // The link itself survives and is not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(Inline, AppendsEveryInputAtTheFirstInputsRate) {
    fixture::TempDir dir;
    const std::string a = dir.file("a.wav"), b = dir.file("b.wav"), c = dir.file("c.wav"), out = dir.file("abc.wav");
    // The first input sets the output rate to 44100. The middle input, at 48000 Hz, must be
    // resampled to 48000 * 44100 / 48000 = 44100 frames.
    write_int_file(a, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410, [](long f, int) { return tagged_value(f); });
    write_int_file(b, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 48000,
                   [](long f, int) { return static_cast<int>(1e9 * std::sin(0.01 * static_cast<double>(f))); });
    write_int_file(c, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 441, [](long f, int) { return tagged_value(f + 7); });
    Context ctx;
    for (const std::string& input : {a, b, c}) ASSERT_EQ(ctx.input(input), 1);
    ctx.output(out);
    ASSERT_EQ(dsp_sc_do_inline(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const Sound joined = read_sound(out), first = read_sound(a), last = read_sound(c);
    EXPECT_EQ(joined.info.samplerate, 44100);
    // The expected total is 4410 + 44100 + 441 = 48951 frames, give or take one for the resampled
    // middle.
    ASSERT_NEAR(static_cast<double>(joined.frames()), 4410 + 44100 + 441, 1.0);
    // Parts at the output's own rate are copied unchanged.
    for (long f = 0; f < 4410; ++f) ASSERT_EQ(joined.at(f, 0), first.at(f, 0)) << f;
    // The last part is located from the end because the resampled middle may be one frame longer
    // or shorter.
    const long tail = joined.frames() - 441;
    for (long f = 0; f < 441; ++f) ASSERT_EQ(joined.at(tail + f, 0), last.at(f, 0)) << f;
}

TEST(Inline, RefusesInputsWithDifferentChannelCounts) {
    fixture::TempDir dir;
    const std::string mono = dir.file("m.wav"), stereo = dir.file("s.wav"), out = dir.file("out.wav");
    write_int_file(mono, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 10, noise);
    write_int_file(stereo, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 10, noise);
    Context ctx;
    ctx.input(mono);
    ctx.input(stereo);
    ctx.output(out);
    EXPECT_EQ(dsp_sc_do_inline(ctx.handle()), 0);
    EXPECT_EQ(ctx.error(), "\ndo_inline():\nError: All input files need to have the same number of channels.\n");
    ASSERT_EQ(ctx.end(), 1);
    EXPECT_FALSE(fs::exists(out));
}

// An input whose file ends before the frames its header declares would make the joined file short
// of them: it is refused before anything is written.
TEST(Inline, RefusesAnInputCutShort) {
    fixture::TempDir dir;
    const std::string whole = dir.file("whole.wav"), cut = dir.file("cut.wav"), out = dir.file("out.wav");
    write_int_file(whole, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 4800, noise);
    write_int_file(cut, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 7200, noise);
    // Mono 16-bit uses 2 bytes per frame, so removing 2 * 2400 bytes drops 2400 frames. That
    // leaves 4800 of the 7200 the header declares, matching the message below.
    fs::resize_file(cut, fs::file_size(cut) - std::size_t{2} * 2400);
    Context ctx;
    ASSERT_EQ(ctx.input(whole), 1);
    ASSERT_EQ(ctx.input(cut), 1);
    ctx.output(out);
    EXPECT_EQ(dsp_sc_do_inline(ctx.handle()), 0);
    EXPECT_NE(ctx.error().find("Could not read input file \"" + cut +
                               "\".\n[libsndfile]:The file ended after 4800 of its 7200 frames.\n"),
              std::string::npos)
        << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    EXPECT_FALSE(fs::exists(out));
}

// A damaged input fails the convert, at the input's rate or resampled, and no output of the set
// is put in place.
TEST(Convert, DamagedInputIsAFailure) {
    fixture::TempDir dir;
    const std::string damaged = dir.file("damaged.flac"), good = dir.file("good.wav");
    // The helper's return must fall below the 96000 frames it declares, or the damage would not be
    // exercised.
    ASSERT_LT(write_damaged_flac(damaged, 48000, 2, 96000), 96000) << "the fixture must stop early";
    write_int_file(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4800, noise);
    // Running at 48000 takes the same-rate copy path, and running at 44100 takes the resampling
    // path. Both must fail the same way.
    for (const int rate : {48000, 44100}) {
        const std::string out = dir.file("out.wav"), next = dir.file("next.wav");
        Context ctx;
        ASSERT_EQ(ctx.input(damaged), 1);
        ASSERT_EQ(ctx.input(good), 1);
        const int index = ctx.output(out);
        ctx.output(next);
        dsp_sc_adj_output_format(ctx.handle(), index, 2, 16, rate, 0);
        EXPECT_EQ(dsp_sc_do_convert(ctx.handle()), 0) << rate;
        EXPECT_NE(ctx.error().find("Could not read input file \"" + damaged + "\".\n[libsndfile]:"), std::string::npos)
            << ctx.error();
        // end() also reports failure, because the short output is never completed.
        EXPECT_EQ(ctx.end(), 0) << "the short output is not completed";
        EXPECT_FALSE(fs::exists(out)) << rate;
        EXPECT_FALSE(fs::exists(next)) << rate;
    }
}

// A header may claim any rate; resampling from one that would need gigabytes of one-second
// buffers is refused with the resampler's message instead of exhausting memory.
TEST(Inline, AnAbsurdInputRateIsRefused) {
    fixture::TempDir dir;
    const std::string good = dir.file("good.wav"), absurd = dir.file("absurd.wav"), out = dir.file("out.wav");
    write_int_file(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 4800, noise);
    // The header claims 2147483647 Hz, the largest int, with only 200 frames of audio.
    write_int_file(absurd, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2147483647, 1, 200, noise);
    Context ctx;
    ASSERT_EQ(ctx.input(good), 1);
    ASSERT_EQ(ctx.input(absurd), 1);
    ctx.output(out);
    EXPECT_EQ(dsp_sc_do_inline(ctx.handle()), 0);
    EXPECT_NE(ctx.error().find("Error creating libsoxr object to split file \"" + absurd + "\".\n[libsoxr]:"),
              std::string::npos)
        << ctx.error();
}

TEST(Convert, FullDiskIsAFailureWithTheLibrarysText) {
    fixture::TempDir dir;
    const std::string source = dir.file("in.wav"), out = dir.file("out.wav");
    write_int_file(source, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, 44100, noise);
    for (int rate : {44100, 48000}) {
        // The limit is 64 * 1024 = 65536 bytes, far below the 44100 * 2 * 3 = 264600 bytes of
        // 24-bit stereo samples, so writing the output must fail.
        const std::string report = in_child_with_file_limit(rlim_t{64} * 1024, [&] {
            Context ctx;
            ctx.input(source);
            const int index = ctx.output(out);
            dsp_sc_adj_output_format(ctx.handle(), index, 2, 24, rate, 0);
            const int converted = dsp_sc_do_convert(ctx.handle());
            const std::string error = ctx.error();
            // Only a string comes back, so both return codes are packed as its first two
            // characters, ahead of the error text.
            return std::to_string(converted) + std::to_string(ctx.end()) + error;
        });
        // "00" means both the convert and end() reported failure.
        EXPECT_EQ(report.substr(0, 2), "00") << report;
        EXPECT_NE(report.find("Could not write to output file \"" + out + "\".\n[libsndfile]:"), std::string::npos)
            << report;
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
