#include "read_ahead.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace talvorn {

namespace {

// What the two threads share: which slots hold a block not yet written, and how the reader ended.
struct HandOver {
    std::mutex mutex;
    std::condition_variable changed;
    bool full[2] = {false, false};
    bool last[2] = {false, false};  // no block follows this one
    bool stopping = false;          // the writer is done: read nothing more
    std::exception_ptr error;       // the reader's, handed to the caller
};

void read_loop(HandOver& shared, const std::function<bool(int slot)>& read) {
    for (int slot = 0;; slot ^= 1) {
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.stopping || !shared.full[slot]; });
            if (shared.stopping) return;
        }
        bool more = false;
        std::exception_ptr error;
        try {
            more = read(slot);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.full[slot] = true;
            shared.last[slot] = !more;
            shared.error = error;
        }
        shared.changed.notify_all();
        if (!more) return;
    }
}

// Stops the reader and waits for it however the writer leaves, an exception included.
struct ReaderThread {
    HandOver& shared;
    std::thread thread;
    ~ReaderThread() {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.stopping = true;
        }
        shared.changed.notify_all();
        thread.join();
    }
};

}  // namespace

void read_ahead(const std::function<bool(int slot)>& read, const std::function<bool(int slot)>& write) {
    HandOver shared;
    std::thread thread;
    try {
        thread = std::thread(read_loop, std::ref(shared), std::cref(read));
    } catch (const std::exception&) {
        // No second thread to be had (std::system_error, or std::bad_alloc for its state): the
        // same blocks, one after another.
        for (int slot = 0;; slot ^= 1) {
            const bool more = read(slot);
            if (!write(slot) || !more) return;
        }
    }
    ReaderThread reader{shared, std::move(thread)};
    for (int slot = 0;; slot ^= 1) {
        bool last = false;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.full[slot]; });
            if (shared.error) std::rethrow_exception(shared.error);
            last = shared.last[slot];
        }
        // A loop that ends keeps its slot, so that nothing more is read before the reader stops.
        if (!write(slot) || last) return;
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.full[slot] = false;
        }
        shared.changed.notify_all();
    }
}

}  // namespace talvorn
