// Refused and failing runs: result code, log line, no output left behind, and an earlier file at
// the output path untouched. Successful runs replace that file and leave nothing else.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mux_fixture.h"
#include "norvelle/norvelle.h"

namespace {

using namespace mux_test;

const Bytes kEarlier = fixture::text("an earlier file that must survive");

Bytes master_bytes(uint16_t channels = 4, uint32_t rate = 48000, uint16_t bits = 24, uint64_t frames = 50) {
    return fixture::wav(channels, rate, bits, pcm(frames, channels, bits, 2));
}
Bytes wav_bytes(uint16_t channels = 2, uint32_t rate = 48000, uint16_t bits = 24, uint64_t frames = 50) {
    return fixture::wav(channels, rate, bits, pcm(frames, channels, bits, 1));
}

struct Refusal {
    const char* name;
    std::function<void(const TempDir&)> make;  // writes master.wav and in.wav as the case needs
    int result;
    std::string line;  // a whole log line, or the start of the "Error: " line
};

std::vector<Refusal> refusals() {
    auto both = [](Bytes master, Bytes wav) {
        return [master, wav](const TempDir& d) {
            fixture::write_file(d.file("master.wav"), master);
            fixture::write_file(d.file("in.wav"), wav);
        };
    };
    const Bytes four_frames(std::size_t{4} * 4 * 3, 1);
    return {
        {"MoreWavChannels", both(master_bytes(4), wav_bytes(5)), MuxChannelCount,
         "Wave file channel count needs to be less than or equal to BWF ADM channels.\r\n"},
        {"DifferentRates", both(master_bytes(4, 48000), wav_bytes(2, 44100)), MuxSampleRate,
         "Wave file sample rate needs to be equal to BWF ADM sample rate.\r\n"},
        {"ChannelsBeforeRate", both(master_bytes(2, 48000), wav_bytes(3, 96000)), MuxChannelCount,
         "Wave file channel count needs to be less than or equal to BWF ADM channels.\r\n"},
        {"MissingMaster", [](const TempDir& d) { fixture::write_file(d.file("in.wav"), wav_bytes()); }, MuxFailed,
         "Error: cannot open \""},
        {"MissingWav", [](const TempDir& d) { fixture::write_file(d.file("master.wav"), master_bytes()); }, MuxFailed,
         "Error: cannot open \""},
        {"EightBitWav", both(master_bytes(), fixture::wav(2, 48000, 8, Bytes(100, 0x80))), MuxFailed,
         "Error: unsupported number of bits: 8\r\n"},
        {"EightBitMaster", both(fixture::wav(4, 48000, 8, Bytes(100, 0x80)), wav_bytes()), MuxFailed,
         "Error: unsupported number of bits: 8\r\n"},
        {"FloatWav",
         both(master_bytes(), fixture::riff({fixture::chunk("fmt ", fixture::fmt_body(2, 48000, 32, 3)),
                                             fixture::chunk("data", Bytes(80, 0))})),
         MuxFailed, "Error: unsupported format tag: 3\r\n"},
        {"TruncatedMaster",
         both(fixture::riff({fixture::chunk("fmt ", fixture::fmt_body(4, 48000, 24)),
                             fixture::chunk_lying("data", four_frames, 4800)}),
              wav_bytes()),
         MuxFailed, "Error: chunk \"data\" at 0x24 runs past the end of the file\r\n"},
        {"GarbageMaster", both(fixture::text("this is not a wave file at all"), wav_bytes()), MuxFailed,
         "Error: not a RIFF, RF64 or BW64 file\r\n"},
        {"GarbageWav", both(master_bytes(), Bytes(7, 0xFF)), MuxFailed,
         "Error: file is too short for a RIFF header\r\n"},
        {"NulInAChunkId",
         both(fixture::riff({fixture::chunk("fmt ", fixture::fmt_body(4, 48000, 24)),
                             fixture::chunk_lying(std::string("\0ab\0", 4), Bytes(4, 0), 4000),
                             fixture::chunk("data", four_frames)}),
              wav_bytes()),
         MuxFailed, "Error: chunk \"\\x00ab\\x00\" at 0x24 runs past the end of the file\r\n"},
    };
}

void expect_no_output(const TempDir& dir, const std::vector<std::string>& inputs) {
    std::vector<std::string> expected = inputs;
    expected.push_back("out.wav");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.entries(), expected);
    EXPECT_EQ(fixture::read_file(dir.file("out.wav")), kEarlier);
}

std::vector<std::string> existing(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& n : dir.entries())
        if (n != "out.wav") names.push_back(n);
    return names;
}

TEST(Refusals, EachGivesItsResultAndLineAndLeavesNoOutput) {
    for (const auto& c : refusals()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        fixture::write_file(dir.file("out.wav"), kEarlier);
        const auto inputs = existing(dir);
        LogCapture log;
        EXPECT_EQ(
            vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0),
            c.result);
        bool found = false;
        for (const auto& line : log.lines) found = found || line.rfind(c.line, 0) == 0;
        EXPECT_TRUE(found) << log.all();
        EXPECT_FALSE(log.contains("Done...\r\n"));
        expect_no_output(dir, inputs);
    }
}

TEST(Refusals, AnEmptyPathGivesTheUsageTextAndTouchesNothing) {
    const std::vector<std::string> usage = {
        "Usage:\r\n",
        "    norvelle -in in_file.bwf -wav in_file.wav -out out_file.bwf [options]\r\n",
        "\r\n",
        "Options:\r\n",
        "    --version    - Display version information.\r\n",
        "    --verbose    - Set verbose mode to get more information.\r\n",
        "    --quiet      - No output at all.\r\n",
        "    -in          - Input BWF ADM file.\r\n",
        "    -wav         - Input wave file used to overwrite BWF ADM tracks.\r\n",
        "    -out         - Output BWF ADM file.\r\n",
        "    -mute        - Mute extra space in some channels when the input wav file is shorter than the input BWF ADM\r\n",
        "    -muteall     - Mute extra space in all channels when the input wav file is shorter than the input BWF ADM\r\n",
    };
    const std::vector<std::string> banner = {"\r\n", "norvelle - BWF ADM Muxer.\r\n", "\r\n",
                                             "This application uses the libbw64 library.\r\n"};
    TempDir dir;
    fixture::write_file(dir.file("master.wav"), master_bytes());
    fixture::write_file(dir.file("in.wav"), wav_bytes());
    fixture::write_file(dir.file("out.wav"), kEarlier);
    const std::string m = dir.file("master.wav"), w = dir.file("in.wav"), o = dir.file("out.wav");
    struct Case {
        const char* master;
        const char* wav;
        const char* out;
    };
    const Case cases[] = {{"", w.c_str(), o.c_str()},      {m.c_str(), "", o.c_str()},
                          {m.c_str(), w.c_str(), ""},      {nullptr, w.c_str(), o.c_str()},
                          {m.c_str(), nullptr, o.c_str()}, {m.c_str(), w.c_str(), nullptr}};
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(vzk_mux_adm(c.master, c.wav, c.out, 0), MuxUsage);
        std::vector<std::string> expected = banner;
        expected.insert(expected.end(), usage.begin(), usage.end());
        EXPECT_EQ(log.lines, expected);
        expect_no_output(dir, {"in.wav", "master.wav"});
    }
}

TEST(Refusals, AnOutputThatIsAnInputIsRefused) {
    TempDir dir;
    const Bytes master = master_bytes();
    const Bytes wav = wav_bytes();
    fixture::write_file(dir.file("master.wav"), master);
    fixture::write_file(dir.file("in.wav"), wav);
    ASSERT_EQ(::link(dir.file("master.wav").c_str(), dir.file("hardlink.wav").c_str()), 0);
    std::filesystem::create_symlink(dir.file("in.wav"), dir.file("symlink.wav"));
    const std::string m = dir.file("master.wav"), w = dir.file("in.wav");
    for (const std::string& out : {m, w, dir.file("hardlink.wav"), dir.file("symlink.wav"), dir.file("./master.wav")}) {
        SCOPED_TRACE(out);
        LogCapture log;
        EXPECT_EQ(vzk_mux_adm(m.c_str(), w.c_str(), out.c_str(), 0), MuxFailed);
        EXPECT_NE(log.all().find("is the same file as input"), std::string::npos) << log.all();
        EXPECT_EQ(fixture::read_file(m), master);
        EXPECT_EQ(fixture::read_file(w), wav);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"hardlink.wav", "in.wav", "master.wav", "symlink.wav"}));
    }
}

// Those refusals create nothing, so an output path that is an input does not hide their result.
TEST(Refusals, ChannelAndRateRefusalsComeBeforeTheSameFileCheck) {
    struct Case {
        Bytes wav;
        int result;
        const char* line;
    };
    const Case cases[] = {
        {wav_bytes(5), MuxChannelCount,
         "Wave file channel count needs to be less than or equal to BWF ADM channels.\r\n"},
        {wav_bytes(2, 44100), MuxSampleRate, "Wave file sample rate needs to be equal to BWF ADM sample rate.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        const Bytes master = master_bytes();
        fixture::write_file(dir.file("master.wav"), master);
        fixture::write_file(dir.file("in.wav"), c.wav);
        const std::string m = dir.file("master.wav");
        LogCapture log;
        EXPECT_EQ(vzk_mux_adm(m.c_str(), dir.file("in.wav").c_str(), m.c_str(), 0), c.result);
        EXPECT_TRUE(log.contains(c.line)) << log.all();
        EXPECT_EQ(fixture::read_file(m), master);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wav", "master.wav"}));
    }
}

TEST(Refusals, AnOutputPathThatIsAFolderOrInAMissingFolder) {
    TempDir dir;
    fixture::write_file(dir.file("master.wav"), master_bytes());
    fixture::write_file(dir.file("in.wav"), wav_bytes());
    std::filesystem::create_directory(dir.file("folder"));
    for (const std::string& out : {dir.file("folder"), dir.file("missing/out.wav")}) {
        LogCapture log;
        EXPECT_EQ(vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), out.c_str(), 0), MuxFailed);
        EXPECT_NE(log.all().find("Error: "), std::string::npos);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"folder", "in.wav", "master.wav"}));
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
    }
}

TEST(Refusals, AnOutputThatCannotBeCreatedIsNamedAsTheUserGaveIt) {
    TempDir dir;
    fixture::write_file(dir.file("master.wav"), master_bytes());
    fixture::write_file(dir.file("in.wav"), wav_bytes());
    std::filesystem::create_directory(dir.file("folder"));
    const std::pair<std::string, std::string> cases[] = {{dir.file("folder"), "Is a directory"},
                                                         {dir.file("missing/out.wav"), "No such file or directory"}};
    for (const auto& [out, reason] : cases) {
        LogCapture log;
        EXPECT_EQ(vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), out.c_str(), 0), MuxFailed);
        EXPECT_TRUE(log.contains("Error: cannot create \"" + out + "\": " + reason + "\r\n")) << log.all();
    }
}

// A FIFO has no end and an open of one waits for a writer: it is refused at once, as master or WAV.
TEST(Refusals, AFifoAsMasterOrWavIsRefusedAtOnce) {
    for (const char* fifo : {"master.wav", "in.wav"}) {
        SCOPED_TRACE(fifo);
        TempDir dir;
        fixture::write_file(dir.file("master.wav"), master_bytes());
        fixture::write_file(dir.file("in.wav"), wav_bytes());
        fixture::write_file(dir.file("out.wav"), kEarlier);
        ASSERT_EQ(::unlink(dir.file(fifo).c_str()), 0);
        ASSERT_EQ(::mkfifo(dir.file(fifo).c_str(), 0600), 0);
        LogCapture log;
        ::alarm(20);  // a blocking open ends the test program instead of hanging it
        EXPECT_EQ(
            vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0),
            MuxFailed);
        ::alarm(0);
        EXPECT_TRUE(log.contains("Error: cannot open \"" + dir.file(fifo) + "\": not a regular file\r\n")) << log.all();
        expect_no_output(dir, {"in.wav", "master.wav"});
    }
}

// The memory query runs after the output is created and before the first read, so it can
// shorten the master under the muxer's feet.
TEST(Failures, AMasterThatEndsEarlyFailsInsteadOfLooping) {
    TempDir dir;
    fixture::write_file(dir.file("master.wav"), master_bytes(4, 48000, 24, 500));
    fixture::write_file(dir.file("in.wav"), wav_bytes(2, 48000, 24, 500));
    fixture::write_file(dir.file("out.wav"), kEarlier);
    const std::string master = dir.file("master.wav");
    norvelle::set_memory_status_query([master] {
        EXPECT_EQ(::truncate(master.c_str(), 44 + 12 * 123), 0);
        norvelle::MemoryStatus s;
        s.available_physical = memory_for_block(50, 4);
        return s;
    });
    LogCapture log;
    const int result = vzk_mux_adm(master.c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0);
    norvelle::set_memory_status_query({});
    EXPECT_EQ(result, MuxFailed);
    EXPECT_TRUE(log.contains("Error: \"" + master + "\" ends at frame 123 of the 500 its data chunk declares\r\n"))
        << log.all();
    EXPECT_FALSE(log.contains("Done...\r\n"));
    expect_no_output(dir, {"in.wav", "master.wav"});
}

// A file-size limit makes writes come up short, as a full disk does.
TEST(Failures, AShortWriteFailsAndLeavesNoOutput) {
    TempDir dir;
    fixture::write_file(dir.file("master.wav"), master_bytes(16, 48000, 24, 4000));
    fixture::write_file(dir.file("in.wav"), wav_bytes(2, 48000, 24, 4000));
    fixture::write_file(dir.file("out.wav"), kEarlier);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = rlim_t{64} * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    const int result =
        vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(result, MuxFailed);
    EXPECT_NE(log.all().find("Error: cannot write \""), std::string::npos) << log.all();
    // The user's path, not the hidden file the output is written to first.
    EXPECT_TRUE(log.contains("Error: cannot write \"" + dir.file("out.wav") + "\": File too large\r\n")) << log.all();
    EXPECT_FALSE(log.contains("Done...\r\n"));
    expect_no_output(dir, {"in.wav", "master.wav"});
}

TEST(Success, ReplacesAnEarlierOutputAndLeavesNoTemporaryFile) {
    for (uint64_t wav_frames : {50u, 20u}) {
        TempDir dir;
        fixture::write_file(dir.file("master.wav"), master_bytes());
        fixture::write_file(dir.file("in.wav"), wav_bytes(2, 48000, 24, wav_frames));
        fixture::write_file(dir.file("out.wav"), kEarlier);
        LogCapture log;
        EXPECT_EQ(
            vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0),
            wav_frames == 50 ? MuxDone : MuxFramesDiffer);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wav", "master.wav", "out.wav"}));
        SF_INFO info;
        read_ints(dir.file("out.wav"), info);
        EXPECT_EQ(info.frames, 50);
        EXPECT_EQ(log.lines.back(), "Done...\r\n");
    }
}

// The temporary file beside the output must still fit the file system's name limit.
TEST(Success, AnOutputNameAtTheFileSystemLimitIsWritten) {
    TempDir dir;
    fixture::write_file(dir.file("master.wav"), master_bytes());
    fixture::write_file(dir.file("in.wav"), wav_bytes());
    const std::string name = std::string(251, 'o') + ".wav";
    LogCapture log;
    EXPECT_EQ(vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file(name).c_str(), 0),
              MuxDone)
        << log.all();
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wav", "master.wav", name}));
}

TEST(Success, AWavPathThatLooksLikeAnOptionIsAPath) {
    TempDir dir;
    fixture::write_file(dir.file("master.wav"), master_bytes());
    fixture::write_file(dir.file("-out"), wav_bytes());
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.file(""));
    LogCapture log;
    const int result = vzk_mux_adm("master.wav", "-out", "result.wav", 0);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(result, MuxDone) << log.all();
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"-out", "master.wav", "result.wav"}));
}

}  // namespace
