// A hand-off between threads that deadlocks would hang its test until the test runner's timeout.
// within_watchdog runs a case's body on a thread of its own; a body still running after a few
// seconds is stuck (a thread left waiting for a block or a slot that never comes), and the program
// stops there, naming the case, since a deadlocked thread cannot be joined.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace ops_test {

// A case that takes milliseconds gets a hundred times that, for a loaded machine with sanitizers.
template <typename Body>
void within_watchdog(Body body, std::chrono::seconds watchdog = std::chrono::seconds(5)) {
    std::packaged_task<void()> task(body);
    std::future<void> finished = task.get_future();
    std::thread runner(std::move(task));
    if (finished.wait_for(watchdog) == std::future_status::timeout) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "%s.%s: did not finish within %lld s: a deadlocked hand-off between threads\n",
                     test->test_suite_name(), test->name(), static_cast<long long>(watchdog.count()));
        std::abort();
    }
    runner.join();
    finished.get();
}

}  // namespace ops_test
