// The channel-parallel resampler gives, float bit pattern for float bit pattern, what one interleaved
// libsoxr resampler over all channels gave when driven by the plain read-resample-write loop:
// the flush at the end, odd lengths, outputs larger than the output block, both output layouts,
// and through convert and split.
#include <gtest/gtest.h>
#include <soxr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "operation_support.h"
#include "resampler.h"
#include "watchdog.h"

using namespace ops_test;

namespace {

using Layout = talvorn::Resampler::OutputLayout;

constexpr std::chrono::seconds kPipelineWatchdog{30};

// Deterministic noise in [-0.5, 0.5) with a tone, different on every channel.
std::vector<float> test_signal(long frames, unsigned channels) {
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (long f = 0; f < frames; ++f)
        for (unsigned c = 0; c < channels; ++c) {
            uint32_t x = static_cast<uint32_t>(f * 2654435761u) ^ ((c + 1) * 40503u);
            x ^= x >> 13;
            x *= 0x5bd1e995u;
            x ^= x >> 15;
            const double tone = 0.25 * std::sin(0.01 * (c + 1) * static_cast<double>(f));
            samples[static_cast<std::size_t>(f) * channels + c] =
                static_cast<float>(tone + 0.25 * (static_cast<double>(x) / 4294967296.0 - 0.5));
        }
    return samples;
}

// Reads an in-memory signal block by block, as a file would be read.
struct MemoryReader {
    const std::vector<float>& samples;
    unsigned channels;
    std::size_t next = 0;
    std::size_t operator()(float* buffer, std::size_t frames) {
        const std::size_t left = samples.size() / channels - next;
        const std::size_t n = std::min(frames, left);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(next * channels), n * channels, buffer);
        next += n;
        return n;
    }
};

// The loop as it was: one libsoxr resampler over all channels, interleaved in, interleaved or planar
// out, one call per block, then flushes until one gives nothing. Returns interleaved samples.
std::vector<float> one_resampler_for_all(const std::vector<float>& in, unsigned channels, double in_rate,
                                         double out_rate, std::size_t in_block, std::size_t out_block, Layout out) {
    const bool planar = out == Layout::planar;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, planar ? SOXR_FLOAT32_S : SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_t soxr = soxr_create(in_rate, out_rate, channels, &error, &io, &quality, &runtime);
    EXPECT_EQ(error, nullptr);
    std::vector<float> block(in_block * channels), produced(out_block * channels), result;
    std::vector<void*> planes(channels);
    for (unsigned c = 0; c < channels; ++c) planes[c] = produced.data() + c * out_block;
    MemoryReader read{in, channels};
    bool ended = false;
    while (true) {
        std::size_t frames = 0;
        if (!ended) {
            frames = read(block.data(), in_block);
            ended = frames < in_block;
        }
        const bool flushing = ended && frames == 0;
        std::size_t done = 0;
        const soxr_out_t to = planar ? static_cast<soxr_out_t>(planes.data()) : produced.data();
        EXPECT_EQ(soxr_process(soxr, flushing ? nullptr : block.data(), frames, nullptr, to, out_block, &done),
                  nullptr);
        for (std::size_t k = 0; k < done; ++k)
            for (unsigned c = 0; c < channels; ++c)
                result.push_back(planar ? produced[c * out_block + k] : produced[k * channels + c]);
        if (flushing && done == 0) break;
    }
    soxr_delete(soxr);
    return result;
}

// The resampler under test, its output gathered interleaved whatever its layout.
std::vector<float> per_channel_resamplers(const std::vector<float>& in, unsigned channels, double in_rate,
                                          double out_rate, std::size_t in_block, std::size_t out_block, Layout out) {
    std::string error;
    talvorn::Resampler soxr(in_rate, out_rate, channels, out, error);
    EXPECT_TRUE(soxr) << error;
    std::vector<float> result;
    const auto write = [&](const float* buffer, std::size_t frames) {
        for (std::size_t k = 0; k < frames; ++k)
            for (unsigned c = 0; c < channels; ++c)
                result.push_back(out == Layout::planar ? buffer[c * out_block + k] : buffer[k * channels + c]);
        return true;
    };
    // A few seconds of audio take a second or so under the sanitizers.
    within_watchdog(
        [&] {
            const talvorn::ResampleOutcome outcome =
                talvorn::resample_all(soxr, channels, in_block, out_block, out, MemoryReader{in, channels}, write);
            EXPECT_EQ(outcome.result, talvorn::ResampleOutcome::Status::done) << outcome.resampler_error;
        },
        kPipelineWatchdog);
    return result;
}

// Bit patterns, so that -0.0 against 0.0 or two NaNs would still count as a difference.
std::vector<uint32_t> bits_of(const std::vector<float>& samples) {
    std::vector<uint32_t> bits(samples.size());
    std::transform(samples.begin(), samples.end(), bits.begin(), [](float s) { return std::bit_cast<uint32_t>(s); });
    return bits;
}

// Index of the first sample that differs, or -1 when the two are identical.
long first_difference(const std::vector<float>& a, const std::vector<float>& b) {
    const std::vector<uint32_t> x = bits_of(a), y = bits_of(b);
    const auto [i, j] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    return i == x.end() && j == y.end() ? -1 : static_cast<long>(i - x.begin());
}

struct IdentityCase {
    unsigned channels;
    int in_rate, out_rate;
    long frames;
    std::size_t in_block, out_block;  // 0: one second, as convert and split use
    Layout out;
};

std::string case_name(const IdentityCase& p) {
    std::string name = std::to_string(p.channels) + "ch_" + std::to_string(p.in_rate) + "to" +
                       std::to_string(p.out_rate) + "_" + std::to_string(p.frames) + "frames";
    if (p.in_block != 0) name += "_blocks" + std::to_string(p.in_block) + "in" + std::to_string(p.out_block) + "out";
    return name + (p.out == Layout::planar ? "_planar" : "_interleaved");
}

void PrintTo(const IdentityCase& p, std::ostream* os) { *os << case_name(p); }

class ResamplerParallel : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(ResamplerParallel, GivesTheSamplesOfOneResamplerOverAllChannels) {
    const IdentityCase& p = GetParam();
    const std::size_t in_block = p.in_block != 0 ? p.in_block : static_cast<std::size_t>(p.in_rate);
    const std::size_t out_block = p.out_block != 0 ? p.out_block : static_cast<std::size_t>(p.out_rate);
    const std::vector<float> in = test_signal(p.frames, p.channels);
    const std::vector<float> before =
        one_resampler_for_all(in, p.channels, p.in_rate, p.out_rate, in_block, out_block, p.out);
    const std::vector<float> now =
        per_channel_resamplers(in, p.channels, p.in_rate, p.out_rate, in_block, out_block, p.out);
    ASSERT_EQ(now.size(), before.size());
    EXPECT_EQ(first_difference(now, before), -1);
    // The tail comes from the flush: a resampled signal is as long as the rates say.
    const double expected = std::round(static_cast<double>(p.frames) * p.out_rate / p.in_rate);
    const std::size_t frames = now.size() / p.channels;  // the resampler gives whole frames
    EXPECT_NEAR(static_cast<double>(frames), expected, 1.0);
}

std::vector<IdentityCase> identity_cases() {
    std::vector<IdentityCase> cases;
    const IdentityCase shapes[] = {
        {2, 48000, 44100, 10 * 48000 + 12345, 0, 0, Layout::interleaved},  // many blocks, odd tail
        {6, 48000, 44100, 3 * 48000 + 1, 0, 0, Layout::interleaved},       // one frame past a block
        {2, 44100, 48000, 44100, 0, 0, Layout::interleaved},               // exactly one block, then an empty read
        {6, 44100, 96000, 777, 0, 0, Layout::interleaved},                 // shorter than one block
        {2, 8000, 96000, 1, 0, 0, Layout::interleaved},                    // one frame
        {6, 48000, 44100, 0, 0, 0, Layout::interleaved},                   // nothing but the flush
        {1, 48000, 44100, 48001, 0, 0, Layout::interleaved},               // one channel
        {2, 8000, 48000, 20011, 8000, 1000, Layout::interleaved},          // output larger than its block
        {6, 44100, 22050, 65537, 4099, 2053, Layout::interleaved},         // blocks of odd sizes
    };
    for (IdentityCase c : shapes) {
        cases.push_back(c);
        c.out = Layout::planar;
        cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ResamplerParallel, ::testing::ValuesIn(identity_cases()),
                         [](const ::testing::TestParamInfo<IdentityCase>& param_info) {
                             return case_name(param_info.param);
                         });

// Several contexts may convert on several threads at once; each keeps to its own samples.
TEST(ResamplerParallelThreads, ConcurrentJobsEachGiveTheirOwnSamples) {
    const std::vector<float> in = test_signal(5 * 48000 + 3, 2);
    const std::vector<float> before = one_resampler_for_all(in, 2, 48000, 44100, 48000, 44100, Layout::interleaved);
    std::vector<std::vector<float>> results(4);
    std::vector<std::thread> jobs;
    for (std::vector<float>& result : results)
        jobs.emplace_back(
            [&] { result = per_channel_resamplers(in, 2, 48000, 44100, 48000, 44100, Layout::interleaved); });
    for (std::thread& job : jobs) job.join();
    for (const std::vector<float>& result : results) EXPECT_EQ(first_difference(result, before), -1);
}

// A write that falls short ends the loop at once: nothing after it is written.
TEST(ResamplerParallelFailure, AShortWriteEndsTheLoop) {
    const std::vector<float> in = test_signal(long{20} * 4800, 6);
    std::string error;
    talvorn::Resampler soxr(48000, 44100, 6, Layout::interleaved, error);
    ASSERT_TRUE(soxr) << error;
    int writes = 0;
    within_watchdog(
        [&] {
            const talvorn::ResampleOutcome outcome =
                talvorn::resample_all(soxr, 6, 4800, 4410, Layout::interleaved, MemoryReader{in, 6},
                                      [&](const float*, std::size_t) { return ++writes < 3; });
            EXPECT_EQ(outcome.result, talvorn::ResampleOutcome::Status::write_failed);
        },
        kPipelineWatchdog);
    EXPECT_EQ(writes, 3);
}

// An exception from the reader (on a thread of its own) or from the writer ends the loop and
// reaches the caller, at the first block and later: it never ends the program.
TEST(ResamplerParallelFailure, ExceptionsFromReadOrWriteReachTheCaller) {
    const std::vector<float> in = test_signal(long{20} * 4800, 2);
    for (const int failing : {0, 3}) {
        SCOPED_TRACE(failing);
        std::string error;
        talvorn::Resampler reading(48000, 44100, 2, Layout::interleaved, error),
            writing(48000, 44100, 2, Layout::interleaved, error);
        ASSERT_TRUE(reading && writing) << error;
        int reads = 0, writes = 0;
        MemoryReader reader{in, 2};
        within_watchdog(
            [&] {
                EXPECT_THROW(talvorn::resample_all(
                                 reading, 2, 4800, 4410, Layout::interleaved,
                                 [&](float* buffer, std::size_t frames) {
                                     if (reads++ == failing) throw std::runtime_error("read");
                                     return reader(buffer, frames);
                                 },
                                 [&](const float*, std::size_t) { return ++writes > 0; }),
                             std::runtime_error);
                EXPECT_LE(writes, failing);
                writes = 0;
                EXPECT_THROW(talvorn::resample_all(writing, 2, 4800, 4410, Layout::interleaved, MemoryReader{in, 2},
                                                   [&](const float*, std::size_t) -> bool {
                                                       if (writes++ == failing) throw std::logic_error("write");
                                                       return true;
                                                   }),
                             std::logic_error);
            },
            kPipelineWatchdog);
        EXPECT_EQ(writes, failing + 1);
    }
}

// The seam's answer: refuse the start of thread `refused_thread`; remember the last number asked.
std::atomic<unsigned> refused_thread{0};
std::atomic<unsigned> last_thread_asked{0};
bool refuse_one_thread(unsigned thread) {
    last_thread_asked = thread;
    return thread == refused_thread;
}

// A thread of the pipeline that cannot be started (the first worker, a later one, the reader): the
// ones that did start are stopped again and the caller's thread runs the whole loop, giving the
// same samples. A start taken as done would leave the writer waiting for blocks that never come.
TEST(ResamplerParallelFailure, AThreadThatCannotStartLeavesTheLoopToTheCallersThread) {
    struct SeamReset {
        ~SeamReset() { talvorn::set_thread_start_fault(nullptr); }
    } reset;
    talvorn::set_thread_start_fault(refuse_one_thread);
    const std::vector<float> in = test_signal(3 * 48000 + 17, 3);
    const std::vector<float> before = one_resampler_for_all(in, 3, 48000, 44100, 48000, 44100, Layout::interleaved);
    // A run that refuses nothing shows the reader's number: it is started last.
    refused_thread = ~0u;
    ASSERT_EQ(first_difference(per_channel_resamplers(in, 3, 48000, 44100, 48000, 44100, Layout::interleaved), before),
              -1);
    const unsigned reader = last_thread_asked;
    ASSERT_GE(reader, 1u) << "at least one worker";
    for (const unsigned refused : {0u, reader - 1, reader}) {
        SCOPED_TRACE(refused);
        refused_thread = refused;
        last_thread_asked = 0;
        const std::vector<float> now = per_channel_resamplers(in, 3, 48000, 44100, 48000, 44100, Layout::interleaved);
        EXPECT_EQ(last_thread_asked, refused) << "no thread is asked for after a refusal";
        ASSERT_EQ(now.size(), before.size());
        EXPECT_EQ(first_difference(now, before), -1);
    }
}

TEST(ResamplerParallelFailure, ARefusedRateGivesLibsoxrsText) {
    std::string error;
    talvorn::Resampler soxr(48000, -1, 2, Layout::interleaved, error);
    EXPECT_FALSE(soxr);
    EXPECT_FALSE(error.empty());
}

// Float files in and out, so every sample of the job is compared exactly.
std::vector<float> read_floats(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

void write_float_file(const std::string& path, int rate, unsigned channels, const std::vector<float>& samples) {
    fixture::SoundWriter file(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate, static_cast<int>(channels));
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    file.close();
}

TEST(ResamplerParallelJobs, ConvertWritesTheSamplesOfOneResamplerOverAllChannels) {
    for (const unsigned channels : {2u, 6u}) {
        fixture::TempDir dir;
        const std::string source = dir.file("in.wav"), out = dir.file("out.wav");
        const std::vector<float> in = test_signal(3 * 48000 + 4321, channels);
        write_float_file(source, 48000, channels, in);
        Context ctx;
        ASSERT_EQ(ctx.input(source), 1);
        const int index = ctx.output(out);
        dsp_sc_adj_output_format(ctx.handle(), index, static_cast<int>(channels), 32, 44100, 1);
        ASSERT_EQ(dsp_sc_do_convert(ctx.handle()), 1) << ctx.error();
        ASSERT_EQ(ctx.end(), 1);
        SF_INFO info;
        const std::vector<float> converted = read_floats(out, info);
        ASSERT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
        ASSERT_EQ(info.samplerate, 44100);
        const std::vector<float> before =
            one_resampler_for_all(in, channels, 48000, 44100, 48000, 44100, Layout::interleaved);
        ASSERT_EQ(converted.size(), before.size()) << channels << " channels";
        EXPECT_EQ(first_difference(converted, before), -1) << channels << " channels";
    }
}

TEST(ResamplerParallelJobs, SplitWritesEachChannelAsOneResamplerOverAllChannelsGaveIt) {
    constexpr unsigned kChannels = 6;
    fixture::TempDir dir;
    const std::string source = dir.file("in.wav");
    const std::vector<float> in = test_signal(2 * 44100 + 999, kChannels);
    write_float_file(source, 44100, kChannels, in);
    Context ctx;
    ASSERT_EQ(ctx.input(source), 1);
    std::vector<std::string> outputs;
    for (unsigned c = 0; c < kChannels; ++c) outputs.push_back(dir.file("c" + std::to_string(c) + ".wav"));
    for (const std::string& path : outputs) ctx.output(path);
    dsp_sc_adj_output_format(ctx.handle(), 0, 1, 32, 48000, 1);
    ASSERT_EQ(dsp_sc_do_split(ctx.handle()), 1) << ctx.error();
    ASSERT_EQ(ctx.end(), 1);
    const std::vector<float> before = one_resampler_for_all(in, kChannels, 44100, 48000, 44100, 48000, Layout::planar);
    for (unsigned c = 0; c < kChannels; ++c) {
        SF_INFO info;
        const std::vector<float> plane = read_floats(outputs[c], info);
        ASSERT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
        std::vector<float> expected;
        for (std::size_t k = c; k < before.size(); k += kChannels) expected.push_back(before[k]);
        ASSERT_EQ(plane.size(), expected.size()) << "channel " << c;
        EXPECT_EQ(first_difference(plane, expected), -1) << "channel " << c;
    }
}

// The worker threads of a job run in the parent do not exist in a forked child; a job there still
// finishes, with the same samples.
TEST(ResamplerParallelJobs, ConvertInAForkedChildAfterOneInTheParent) {
    fixture::TempDir dir;
    const std::string source = dir.file("in.wav");
    const std::vector<float> in = test_signal(4 * 48000 + 17, 2);
    write_float_file(source, 48000, 2, in);
    const auto convert = [&](const std::string& out) {
        Context ctx;
        if (ctx.input(source) != 1) return std::string("no input");
        dsp_sc_adj_output_format(ctx.handle(), ctx.output(out), 2, 32, 44100, 1);
        const int converted = dsp_sc_do_convert(ctx.handle());
        return converted == 1 && ctx.end() == 1 ? std::string("ok") : ctx.error();
    };
    ASSERT_EQ(convert(dir.file("parent.wav")), "ok");
    ASSERT_EQ(in_child_with_file_limit(RLIM_INFINITY, [&] { return convert(dir.file("child.wav")); }), "ok");
    SF_INFO info;
    const std::vector<float> parent = read_floats(dir.file("parent.wav"), info);
    const std::vector<float> child = read_floats(dir.file("child.wav"), info);
    ASSERT_FALSE(parent.empty());
    EXPECT_EQ(first_difference(child, parent), -1);
}

}  // namespace
