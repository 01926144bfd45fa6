#include "common/worker_call.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// One long-lived thread runs every call in turn: libraries that keep per-thread state (thread
// pools, memory arenas) set it up once rather than for every item.
class Worker {
public:
    // Called from the GUI thread only. Never destroyed: at exit the thread may still wait for its
    // next job (or for the GUI thread). A forked child has no copy of the thread and starts its own.
    static Worker& instance() {
        static Worker* worker = nullptr;
        static pid_t owner = 0;
        if (!worker || owner != ::getpid()) {
            worker = new Worker;
            owner = ::getpid();
        }
        return *worker;
    }
    // Queues `job` for the worker thread.
    void post(std::function<void()> job) {
        {
            std::lock_guard guard(lock_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    Worker() : thread_([this] { loop(); }) { thread_.detach(); }
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;
};

}  // namespace

void runWhileHandlingEvents(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags) {
    QCoreApplication* application = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!application || !dispatcher || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    Worker::instance().post([&work, &failure, &done, dispatcher] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true, std::memory_order_release);
        // Nothing of the waiting frame is touched from here on: it may be gone already. The wake
        // is thread-safe, and a wake before the wait below makes that wait return.
        dispatcher->wakeUp();
    });
    // A loop of our own rather than QEventLoop::exec(): an application quit must not end the wait
    // while the work still runs.
    while (!done.load(std::memory_order_acquire))
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    if (failure) std::rethrow_exception(failure);
}
