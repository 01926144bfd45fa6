// The muxer in a process of its own, as the program that calls it runs: under an address-space
// limit it fails with a result and a log line or succeeds with an exact output, never ends by a
// signal and leaves no temporary file; and its resident memory stays bounded whatever the
// master's length and up to 128 channels.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "mux_fixture.h"
#include "norvelle/norvelle.h"

namespace {

using namespace mux_test;

const std::string kChild = std::string(TEST_BIN_DIR) + "/norvelle_plain_mux";
const Bytes kEarlier = fixture::text("an earlier file that must survive");

struct ChildRun {
    int status = 0;
    struct rusage usage {};
    std::string log;
};

// Runs the child with the muxer's log on its standard error, which goes to `log_path`.
ChildRun run_child(const std::vector<std::string>& args, const std::string& log_path) {
    std::vector<char*> argv{const_cast<char*>(kChild.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = environment_with_mux_log("1");
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    ChildRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(126);
        ::execve(kChild.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    EXPECT_GT(pid, 0);
    EXPECT_EQ(::wait4(pid, &run.status, 0, &run.usage), pid);
    std::ifstream in(log_path);
    run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// Samples that differ from frame to frame and channel to channel, made quickly: four bytes a step.
Bytes noise(uint64_t bytes, uint32_t seed) {
    Bytes out(bytes);
    uint32_t x = seed * 2654435761u + 1;
    for (uint64_t at = 0; at < bytes; at += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::memcpy(out.data() + at, &x, std::min<uint64_t>(4, bytes - at));
    }
    return out;
}

// A WAV of the master's depth has its bytes moved; one of another depth goes through the sample
// conversion, whose parallel loop must not start pool threads it cannot catch the failure of.
class AddressSpaceLimit : public testing::TestWithParam<int> {};

TEST_P(AddressSpaceLimit, AMuxFailsCleanlyOrSucceedsExactly) {
    const auto wav_bits = static_cast<uint16_t>(GetParam());
    TempDir dir;
    TempDir logs;
    // A dozen blocks: the mux allocates its buffers and starts its threads in the first.
    const uint64_t frames = uint64_t{48000} * 2;
    fixture::write_file(dir.file("master.wav"), fixture::wav(16, 48000, 24, noise(frames * 48, 1), {},
                                                             {fixture::chunk("chna", chna_with(16))}));
    fixture::write_file(dir.file("in.wav"), fixture::wav(2, 48000, wav_bits, noise(frames * wav_bits / 4, 2)));
    const std::vector<std::string> files = {dir.file("master.wav"), dir.file("in.wav"), dir.file("out.wav")};

    ChildRun free_run = run_child(files, logs.file("free.log"));
    ASSERT_TRUE(WIFEXITED(free_run.status) && WEXITSTATUS(free_run.status) == 10 + MuxDone) << free_run.log;
    const Bytes reference = fixture::read_file(dir.file("out.wav"));

    int failed = 0;
    for (uint64_t headroom : {0ull, 64ull << 10, 1ull << 20, 3ull << 20, 6ull << 20, 9ull << 20, 12ull << 20,
                              17ull << 20, 24ull << 20, 40ull << 20, 256ull << 20}) {
        SCOPED_TRACE("headroom " + std::to_string(headroom));
        fixture::write_file(dir.file("out.wav"), kEarlier);
        std::vector<std::string> args = {"--as-headroom", std::to_string(headroom)};
        args.insert(args.end(), files.begin(), files.end());
        ChildRun run = run_child(args, logs.file("limited.log"));
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.log;
        const int result = WEXITSTATUS(run.status) - 10;
        ASSERT_TRUE(result == MuxDone || result == MuxFailed) << result << "\n" << run.log;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wav", "master.wav", "out.wav"}));
        if (result == MuxFailed) {
            ++failed;
            EXPECT_EQ(fixture::read_file(dir.file("out.wav")), kEarlier);
            EXPECT_NE(run.log.find("\nError: "), std::string::npos) << run.log;
        } else {
            EXPECT_TRUE(fixture::read_file(dir.file("out.wav")) == reference);
        }
        if (headroom == 256ull << 20) {
            EXPECT_EQ(result, MuxDone) << run.log;
        }
    }
    EXPECT_GT(failed, 0) << "no limit was tight enough to fail";
}

INSTANTIATE_TEST_SUITE_P(WavDepths, AddressSpaceLimit, testing::Values(24, 16),
                         [](const testing::TestParamInfo<int>& param_info) {
                             return param_info.param == 24 ? std::string("SameDepth") : std::string("OtherDepth");
                         });

// Each case's master is the shortest that a mux buffering it whole (a block as long as the file)
// takes above the bound: moving a WAV of the master's depth holds about 26 MiB a second of 128
// channels of 32 bits, converting 64 channels of 24 bits about 73 MiB a second; bounded blocks hold
// under 8 MiB whatever the length.
TEST(Subprocess, PeakResidentMemoryStaysUnder64MiB) {
    struct Case {
        const char* name;
        uint16_t wav_channels;
        uint16_t wav_bits;
        uint64_t frames;
    };
    for (const Case& c : {Case{"SameDepth", 2, 32, 48000 * 11 / 4}, Case{"OtherDepth", 64, 24, 48000 * 11 / 10}}) {
        SCOPED_TRACE(c.name);
        const uint64_t frames = c.frames;
        TempDir dir;
        const Bytes master = noise(frames * 128 * 4, 3);
        fixture::write_file(dir.file("master.wav"), fixture::wav(128, 48000, 32, master));
        const uint64_t wav_align = uint64_t(c.wav_channels) * c.wav_bits / 8;
        const Bytes wav = noise(frames * wav_align, 4);
        fixture::write_file(dir.file("in.wav"), fixture::wav(c.wav_channels, 48000, c.wav_bits, wav));
        ChildRun run =
            run_child({"--peak-to", dir.file("peak"), dir.file("master.wav"), dir.file("in.wav"), dir.file("out.wav")},
                      dir.file("mux.log"));
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 10 + MuxDone) << run.log;
        long peak_kib = 0;
        std::ifstream(dir.file("peak")) >> peak_kib;
        EXPECT_GT(peak_kib, 0);
        EXPECT_LT(peak_kib, 64 * 1024) << "KiB at the peak";

        const Bytes out = fixture::read_file(dir.file("out.wav"));
        constexpr std::size_t kData = 80;  // where our writer puts the samples
        ASSERT_GE(out.size(), kData + master.size());
        if (c.wav_bits != 32) continue;  // the conversion's values are the audio tests' business
        uint64_t differing = 0;
        for (uint64_t f = 0; f < frames; ++f) {
            const uint8_t* frame = out.data() + kData + f * 512;
            differing += std::memcmp(frame, wav.data() + f * wav_align, wav_align) != 0 ||
                         std::memcmp(frame + wav_align, master.data() + f * 512 + wav_align, 512 - wav_align) != 0;
        }
        EXPECT_EQ(differing, 0u) << "frames";
    }
}

}  // namespace
