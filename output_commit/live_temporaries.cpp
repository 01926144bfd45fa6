#include "live_temporaries.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "hidden_names.h"

namespace output_commit::live_temporaries {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kEntriesPerBlock = 64;

enum State : int { unused, being_made, live };

// One temporary file. The fields the handler reads are written under a sequence count, odd while
// they change, so that it never acts on a torn name; the owner is set before that, once per use.
struct Entry {
    bool taken = false;  // under the registry's lock
    int handed_lock = -1;
    std::atomic<pid_t> owner{0};
    std::atomic<pid_t> maker{0};  // the thread making the file
    std::atomic<unsigned> sequence{0};
    std::atomic<int> state{unused};
    std::atomic<int> folder_fd{-1};
    std::atomic<std::uint64_t> folder_dev{0};
    std::atomic<std::uint64_t> folder_ino{0};
    std::array<std::atomic<char>, kNameMax + 1> name{};
};

struct Block {
    std::array<Entry, kEntriesPerBlock> entries;
    std::atomic<Block*> next{nullptr};
};

Block first_block;
std::mutex registry_lock;  // every change; the handler reads without it
std::once_flag installed;

Entry* entry_at(int index) {
    if (index < 0) return nullptr;
    Block* block = &first_block;
    for (int k = index / static_cast<int>(kEntriesPerBlock); k > 0 && block; --k)
        block = block->next.load(std::memory_order_acquire);
    return block ? &block->entries[static_cast<std::size_t>(index) % kEntriesPerBlock] : nullptr;
}

// Rewrites the fields the handler reads.
void write_fields(Entry& entry, int state, int folder_fd, FileId folder, const std::string& name) {
    const unsigned sequence = entry.sequence.load(std::memory_order_relaxed);
    entry.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    entry.state.store(state, std::memory_order_relaxed);
    entry.folder_fd.store(folder_fd, std::memory_order_relaxed);
    entry.folder_dev.store(folder.dev, std::memory_order_relaxed);
    entry.folder_ino.store(folder.ino, std::memory_order_relaxed);
    for (std::size_t k = 0; k < entry.name.size(); ++k)
        entry.name[k].store(k < name.size() ? name[k] : '\0', std::memory_order_relaxed);
    entry.sequence.store(sequence + 2, std::memory_order_release);
}

std::string name_of(const Entry& entry) {
    std::string name;
    for (const auto& c : entry.name) {
        const char value = c.load(std::memory_order_relaxed);
        if (value == '\0') break;
        name += value;
    }
    return name;
}

// Async-signal-safe: atomics, getpid, gettid, sched_yield and unlinkat only.
void remove_made_temporaries() {
    const pid_t self = ::getpid();
    for (Block* block = &first_block; block; block = block->next.load(std::memory_order_acquire)) {
        for (Entry& entry : block->entries) {
            // Another process's entries (a parent's, in a forked child) are never waited for.
            if (entry.owner.load(std::memory_order_acquire) != self) continue;
            for (;;) {
                const unsigned before = entry.sequence.load(std::memory_order_acquire);
                const int state = entry.state.load(std::memory_order_relaxed);
                // A thread that makes the file holds the signals back: this one cannot be it, unless
                // they were not held, and then it would wait for itself.
                if (state == being_made && entry.maker.load(std::memory_order_relaxed) == ::gettid()) break;
                // Another thread of this process is making the file or rewriting the entry, with
                // the signals held back there: it is a step away from done.
                if (before % 2 != 0 || state == being_made) {
                    ::sched_yield();
                    continue;
                }
                if (state != live) break;
                const int folder = entry.folder_fd.load(std::memory_order_relaxed);
                char name[kNameMax + 1];
                for (std::size_t k = 0; k < entry.name.size(); ++k)
                    name[k] = entry.name[k].load(std::memory_order_relaxed);
                name[kNameMax] = '\0';
                std::atomic_thread_fence(std::memory_order_acquire);
                if (entry.sequence.load(std::memory_order_relaxed) != before) continue;
                ::unlinkat(folder, name, 0);
                break;
            }
        }
    }
}

void on_signal(int signal) {
    const int saved = errno;
    remove_made_temporaries();
    // Ends the process as the signal would have once this handler returns (it is held back here).
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
    errno = saved;
}

bool is_default(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

void install() {
    struct sigaction ours {};
    ours.sa_handler = on_signal;
    ours.sa_flags = SA_RESTART;
    ::sigemptyset(&ours.sa_mask);
    for (int signal : kSignals) ::sigaddset(&ours.sa_mask, signal);
    for (int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || !is_default(current)) continue;
        struct sigaction replaced {};
        // Someone set a disposition of their own in between: it is put back.
        if (::sigaction(signal, &ours, &replaced) == 0 && !is_default(replaced))
            ::sigaction(signal, &replaced, nullptr);
    }
}

}  // namespace

SignalsHeld::SignalsHeld() {
    std::call_once(installed, install);
    sigset_t held;
    ::sigemptyset(&held);
    for (int signal : kSignals) ::sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

int reserve(int folder_fd, FileId folder, const std::string& name) {
    if (name.size() > kNameMax) return -1;
    const SignalsHeld held;
    const std::lock_guard lock(registry_lock);
    int index = 0;
    for (Block* block = &first_block;; block = block->next.load(std::memory_order_acquire)) {
        for (Entry& entry : block->entries) {
            if (!entry.taken) {
                entry.taken = true;
                entry.maker.store(::gettid(), std::memory_order_relaxed);
                entry.owner.store(::getpid(), std::memory_order_release);
                write_fields(entry, being_made, folder_fd, folder, name);
                return index;
            }
            ++index;
        }
        if (!block->next.load(std::memory_order_acquire))
            block->next.store(new Block, std::memory_order_release);  // never freed: the handler may read it
    }
}

void made(int index) {
    if (Entry* entry = entry_at(index)) entry->state.store(live, std::memory_order_release);
}

void withdraw(int index) {
    Entry* entry = entry_at(index);
    if (!entry) return;
    const SignalsHeld held;
    const std::lock_guard lock(registry_lock);
    write_fields(*entry, unused, -1, FileId{}, std::string());
    if (entry->handed_lock >= 0) ::close(entry->handed_lock);
    entry->handed_lock = -1;
    entry->owner.store(0, std::memory_order_release);
    entry->taken = false;
}

namespace {

// The made entry of this process for `name` in `folder`; under the registry's lock.
Entry* find(FileId folder, const std::string& name) {
    const pid_t self = ::getpid();
    for (Block* block = &first_block; block; block = block->next.load(std::memory_order_acquire))
        for (Entry& entry : block->entries)
            if (entry.taken && entry.owner.load() == self && entry.state.load() == live &&
                entry.folder_dev.load() == folder.dev && entry.folder_ino.load() == folder.ino &&
                name_of(entry) == name)
                return &entry;
    return nullptr;
}

}  // namespace

void hand_over(FileId folder, const std::string& name, int lock_fd) {
    const SignalsHeld held;
    const std::lock_guard lock(registry_lock);
    Entry* entry = find(folder, name);
    if (!entry || lock_fd < 0) return;
    const int kept = ::fcntl(lock_fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) return;
    if (entry->handed_lock >= 0) ::close(entry->handed_lock);
    entry->handed_lock = kept;
}

bool is_live(FileId folder, const std::string& name) {
    const SignalsHeld held;
    const std::lock_guard lock(registry_lock);
    return find(folder, name) != nullptr;
}

}  // namespace output_commit::live_temporaries
