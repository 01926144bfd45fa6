#include "common/worker_call.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

void runWhileHandlingEvents(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags) {
    QCoreApplication* application = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!application || !dispatcher || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true, std::memory_order_release);
        dispatcher->wakeUp();  // thread-safe; a wake before the wait below makes that wait return
    });
    // A loop of our own rather than QEventLoop::exec(): an application quit must not end the wait
    // while the work still runs.
    while (!done.load(std::memory_order_acquire)) QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
}
