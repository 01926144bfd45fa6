// The read-ahead loop: blocks reach the writer whole and in order, the next block is read while one
// is written, a slot is never refilled while the writer holds it, and the loop ends at the reader's
// last block, at the writer's refusal or at an exception from either side, with no read left
// running. A case that deadlocks the hand-off (a slot the writer gives back that is not the one it
// wrote) fails within seconds, by its name, instead of hanging until the test runner's timeout.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "read_ahead.h"
#include "watchdog.h"

using ops_test::within_watchdog;

namespace {

struct Recorder {
    int blocks = 0;  // the reader's last block is number blocks - 1
    int stop_writing_at = -1;
    int slot_value[2] = {-1, -1};
    std::atomic<bool> held[2] = {false, false};
    std::atomic<int> reads{0};
    std::vector<int> written;
    std::atomic<bool> refilled_while_held{false};
    bool read_ahead_missed = false;  // a block was written without the next one read meanwhile

    bool read(int slot) {
        if (held[slot].load()) refilled_while_held = true;
        slot_value[slot] = reads++;
        return reads < blocks;
    }
    bool write(int slot) {
        held[slot] = true;
        const int before = slot_value[slot];
        // The next block is read while this one is written, into the slot the writer gave back last:
        // waiting for it here shows a reader kept from it, and gives it time to misbehave.
        if (!read_ahead_missed) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (reads <= before + 1 && reads < blocks && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            read_ahead_missed = reads <= before + 1 && reads < blocks;
        }
        for (int k = 0; k < 50; ++k) std::this_thread::yield();
        if (slot_value[slot] != before) refilled_while_held = true;
        written.push_back(before);
        held[slot] = false;
        return before != stop_writing_at;
    }
    void run() {
        talvorn::read_ahead([this](int slot) { return read(slot); }, [this](int slot) { return write(slot); });
    }
};

TEST(ReadAhead, HandsEveryBlockOverWholeAndInOrder) {
    within_watchdog([] {
        for (int blocks : {1, 2, 3, 50}) {
            SCOPED_TRACE(blocks);
            Recorder r;
            r.blocks = blocks;
            r.run();
            std::vector<int> expected;
            for (int k = 0; k < blocks; ++k) expected.push_back(k);
            EXPECT_EQ(r.written, expected);
            EXPECT_EQ(r.reads.load(), blocks);
            EXPECT_FALSE(r.refilled_while_held);
            EXPECT_FALSE(r.read_ahead_missed) << "the next block was not read while one was written";
        }
    });
}

TEST(ReadAhead, StopsWhenTheWriterRefusesAndReadsAtMostOneBlockPast) {
    within_watchdog([] {
        Recorder r;
        r.blocks = 1000;
        r.stop_writing_at = 4;
        r.run();
        EXPECT_EQ(r.written, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_LE(r.reads.load(), 6);  // the refused block and the one read ahead of it
        EXPECT_FALSE(r.refilled_while_held);
        EXPECT_FALSE(r.read_ahead_missed) << "the next block was not read while one was written";
    });
}

TEST(ReadAhead, ExceptionsFromEitherSideReachTheCaller) {
    within_watchdog([] {
        int writes = 0;
        EXPECT_THROW(talvorn::read_ahead([](int) -> bool { throw std::runtime_error("read"); },
                                         [&](int) {
                                             ++writes;
                                             return true;
                                         }),
                     std::runtime_error);
        EXPECT_EQ(writes, 0);

        int reads = 0;
        EXPECT_THROW(talvorn::read_ahead(
                         [&](int) {
                             ++reads;
                             return true;
                         },
                         [](int) -> bool { throw std::logic_error("write"); }),
                     std::logic_error);
        EXPECT_GE(reads, 1);
    });
}

}  // namespace
