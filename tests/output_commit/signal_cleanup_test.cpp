// A process ended by SIGINT, SIGTERM or SIGHUP while it holds temporary files removes them, even
// when the signal comes as a temporary is being made; an ignored signal and a host's own handler
// are left alone, and a forked child's signal leaves its parent's files. The holding child blocks on
// its input, so the signal always finds it mid-job.
#include <gtest/gtest.h>

#include "child_process.h"
#include "file_text.h"
#include "temp_dir.h"

namespace {

using commit_test::get;
using commit_test::HeldChild;
using commit_test::put;

struct Ending {
    const char* name;
    int signal;
};

const Ending kEndings[] = {{"Interrupt", SIGINT}, {"Terminate", SIGTERM}, {"HangUp", SIGHUP}};

class SignalEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(SignalEnding, RemovesEveryLiveTemporaryAndEndsTheProcessByTheSignal) {
    fixture::TempDir dir;
    put(dir / "L.wav", "old left");
    HeldChild child({"hold", dir / "L.wav", dir / "R.wav", dir / "C.wav"});
    ASSERT_TRUE(child.ready());
    EXPECT_EQ(dir.entries().size(), 4u);  // L.wav and three temporary files
    ASSERT_EQ(::kill(child.pid(), GetParam().signal), 0);
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"L.wav"});
    EXPECT_EQ(get(dir / "L.wav"), "old left");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnding, ::testing::ValuesIn(kEndings),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The signal arrives right after the nth temporary is made, before it is registered: made and
// registered are one step for the handler, so it is removed with the others.
TEST(SignalCleanup, ASignalAsATemporaryIsMadeLeavesNothing) {
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE("temporary " + std::to_string(nth));
        fixture::TempDir dir;
        HeldChild child({"--raise-after", "create", std::to_string(nth), "TERM", "hold", dir / "L.wav", dir / "R.wav",
                         dir / "C.wav"});
        EXPECT_FALSE(child.ready());
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        EXPECT_TRUE(dir.entries().empty()) << dir.entries().front();
    }
}

// A child forked while the temporaries live, ended by a signal, removes none of its parent's.
TEST(SignalCleanup, AForkedChildsSignalLeavesItsParentsTemporaries) {
    fixture::TempDir dir;
    HeldChild child({"--fork-signal", "TERM", "hold", dir / "L.wav", dir / "R.wav"});
    ASSERT_TRUE(child.ready());
    EXPECT_EQ(dir.entries().size(), 2u);
    const int status = child.let_go();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(dir.entries().empty());
}

// The process goes on after an ignored signal: nothing of it is removed, and it ends normally.
TEST(SignalCleanup, AnIgnoredSignalIsLeftIgnored) {
    fixture::TempDir dir;
    HeldChild child({"--ignore", "HUP", "hold", dir / "L.wav"});
    ASSERT_TRUE(child.ready());
    ASSERT_EQ(::kill(child.pid(), SIGHUP), 0);
    const int status = child.let_go();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(dir.entries().empty());
}

// A handler the host installed first is its own business: the layer does not wrap it, so what it
// does decides (here it exits at once); the next job in the folder removes what was left.
TEST(SignalCleanup, AHostsOwnHandlerIsLeftAlone) {
    fixture::TempDir dir;
    HeldChild child({"--handle", "TERM", "hold", dir / "L.wav"});
    ASSERT_TRUE(child.ready());
    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(dir.entries().size(), 1u);
    EXPECT_EQ(commit_test::run_child({"recover", dir / "other.wav"}), 0);
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
