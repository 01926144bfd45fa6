// A process ended by SIGINT, SIGTERM or SIGHUP while it holds temporary files removes them, in
// every copy of the commit layer it holds; an ignored signal and a host's own handler are left
// alone. The holding child blocks on its input, so the signal always finds it mid-job.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
    std::vector<std::string> options;
};

const Ending kEndings[] = {
    {"Interrupt", SIGINT, {}},
    {"Terminate", SIGTERM, {}},
    {"HangUp", SIGHUP, {}},
    {"TerminateWithASecondCopyMadeFirst", SIGTERM, {"--copy-first", SECOND_COPY}},
    {"TerminateWithASecondCopyMadeLast", SIGTERM, {"--copy-last", SECOND_COPY}},
    {"InterruptWithASecondCopyMadeLast", SIGINT, {"--copy-last", SECOND_COPY}},
};

class SignalEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(SignalEnding, RemovesEveryLiveTemporaryAndEndsTheProcessByTheSignal) {
    fixture::TempDir dir;
    put(dir / "L.wav", "old left");
    std::vector<std::string> args = GetParam().options;
    for (const char* word : {"hold", "L.wav", "R.wav", "C.wav"}) args.push_back(word);
    for (std::size_t k = args.size() - 3; k < args.size(); ++k) args[k] = dir / args[k];
    HeldChild child(args);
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
// does decides (here it exits at once); the next job naming the target removes what was left.
TEST(SignalCleanup, AHostsOwnHandlerIsLeftAlone) {
    fixture::TempDir dir;
    HeldChild child({"--handle", "TERM", "hold", dir / "L.wav"});
    ASSERT_TRUE(child.ready());
    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(dir.entries().size(), 1u);
    EXPECT_EQ(commit_test::run_child({"recover", dir / "L.wav"}), 0);
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
