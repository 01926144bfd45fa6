/*
 * Keeps a lock-free registry of temporary files in a chain of 64-slot blocks, and a signal handler
 * that walks it. enrol claims a free slot by compare-exchange on its taken flag, growing the chain
 * when every slot is taken, and returns the slot's running index; withdraw finds the same slot
 * from that index and clears it. The first enrol installs the handler through call_once. The
 * handler reads each slot under its sequence count, unlinks what this process enrolled, then
 * passes the signal to the disposition saved in previous.
 */
#include "signal_cleanup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "hidden_names.h"

namespace output_commit::signal_cleanup {

namespace {

// The order here is the index into previous; index_of and install both use it, and the 3 in their
// loops is its length.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Running index i lives in block i / 64 at position i % 64; enrol counts in this order and
// withdraw divides by the same number.
constexpr std::size_t kSlotsPerBlock = 64;

// One temporary file, written under a sequence count so that the handler never acts on a slot
// that is being rewritten: an odd count means a write is under way.
struct Slot {
    // Claimed by compare-exchange in enrol and cleared by withdraw only after the slot is
    // rewritten as not live; the handler never reads it.
    std::atomic<bool> taken{false};
    std::atomic<unsigned> sequence{0};
    std::atomic<bool> live{false};
    // Passed to unlinkat as stored, so the enrolled descriptor has to stay open while the slot is
    // live.
    std::atomic<int> folder{-1};
    // A forked child inherits the registry, but its getpid differs, so its handler skips these
    // slots.
    std::atomic<pid_t> owner{0};
    // Stored one character at a time; the extra element leaves room for a terminator even for the
    // longest name enrol accepts.
    std::array<std::atomic<char>, kNameMax + 1> name{};
};

struct Block {
    std::array<Slot, kSlotsPerBlock> slots;
    // Set once by compare-exchange and never cleared or freed, so a walk may follow it at any
    // moment, from the handler too.
    std::atomic<Block*> next{nullptr};
};

// Static, so the walk always has a first block to start from, even before any enrol.
Block first_block;
struct sigaction previous[3];
std::once_flag installed;

// The count goes odd, the field stores follow, then it goes even again: 4 becomes 5 during the
// write and 6 after it. The release fence keeps the field stores from being seen before the odd
// count, and the final release store publishes them.
void write_slot(Slot& slot, bool live, int folder, const std::string& name) {
    const unsigned sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.live.store(live, std::memory_order_relaxed);
    slot.folder.store(folder, std::memory_order_relaxed);
    slot.owner.store(::getpid(), std::memory_order_relaxed);
    // Pads with '\0' to the end, so no characters of a longer earlier name survive.
    for (std::size_t k = 0; k < slot.name.size(); ++k)
        slot.name[k].store(k < name.size() ? name[k] : '\0', std::memory_order_relaxed);
    slot.sequence.store(sequence + 2, std::memory_order_release);
}

// Reads each slot as a sequence-count reader. A slot with an odd count or not marked live is
// skipped. If the count differs after the fields are copied, the copy may mix two writes, and the
// slot is left alone.
void remove_live_temporaries() {
    const pid_t self = ::getpid();
    for (Block* block = &first_block; block; block = block->next.load(std::memory_order_acquire)) {
        for (Slot& slot : block->slots) {
            const unsigned before = slot.sequence.load(std::memory_order_acquire);
            if (before % 2 != 0 || !slot.live.load(std::memory_order_relaxed)) continue;
            const int folder = slot.folder.load(std::memory_order_relaxed);
            const pid_t owner = slot.owner.load(std::memory_order_relaxed);
            char name[kNameMax + 1];
            for (std::size_t k = 0; k < slot.name.size(); ++k) name[k] = slot.name[k].load(std::memory_order_relaxed);
            // Forces a terminator even if every stored character was non-zero.
            name[kNameMax] = '\0';
            std::atomic_thread_fence(std::memory_order_acquire);
            if (slot.sequence.load(std::memory_order_relaxed) != before || owner != self) continue;
            ::unlinkat(folder, name, 0);
        }
    }
}

int index_of(int signal) {
    for (int k = 0; k < 3; ++k)
        if (kSignals[k] == signal) return k;
    return -1;
}

// errno is restored before chaining, so both the next handler and the interrupted code see the
// value the unlinks may have changed.
void on_signal(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    remove_live_temporaries();
    errno = saved;
    const int k = index_of(signal);
    if (k < 0) return;
    const struct sigaction& next = previous[k];
    if (next.sa_flags & SA_SIGINFO) {
        next.sa_sigaction(signal, info, context);
    } else if (next.sa_handler == SIG_DFL) {
        // Ends the process as the signal would have once this handler returns (it is blocked here).
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigemptyset(&standard.sa_mask);
        ::sigaction(signal, &standard, nullptr);
        ::raise(signal);
    } else if (next.sa_handler != SIG_IGN) {
        next.sa_handler(signal);
    }
}

// These six signals are blocked while the handler runs, and is_marked looks for exactly these
// members: SIGINT, SIGTERM, SIGHUP, SIGRTMAX, SIGRTMAX-1 and SIGRTMAX-2.
sigset_t marked_mask() {
    sigset_t mask;
    ::sigemptyset(&mask);
    for (int signal : kSignals) ::sigaddset(&mask, signal);
    for (int k = 0; k < 3; ++k) ::sigaddset(&mask, SIGRTMAX - k);
    return mask;
}

// SA_SIGINFO decides which of the two handler fields is in use, so a handler with that flag never
// counts as the default.
bool is_default(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

// Another copy's handler: the mark in its mask.
bool is_marked(const struct sigaction& action) {
    if (!(action.sa_flags & SA_SIGINFO)) return false;
    for (int signal : kSignals)
        if (::sigismember(&action.sa_mask, signal) != 1) return false;
    for (int k = 0; k < 3; ++k)
        if (::sigismember(&action.sa_mask, SIGRTMAX - k) != 1) return false;
    return true;
}

void install() {
    // The handler's code must outlive every signal: this copy's library stays loaded.
    Dl_info self{};
    // dladdr finds the object that holds on_signal. RTLD_NOLOAD with RTLD_NODELETE opens nothing
    // new; it only marks that already-loaded object so it is never unloaded.
    if (::dladdr(reinterpret_cast<void*>(&on_signal), &self) != 0 && self.dli_fname)
        ::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    struct sigaction ours {};
    ours.sa_sigaction = on_signal;
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    ours.sa_mask = marked_mask();
    for (int k = 0; k < 3; ++k) {
        struct sigaction current {};
        if (::sigaction(kSignals[k], nullptr, &current) != 0) continue;
        if (!is_default(current) && !is_marked(current)) continue;
        // Saved before the swap, so the handler never chains to an entry that has not been set.
        previous[k] = current;
        struct sigaction replaced {};
        // The swap returns what was really installed, which can differ from current if it changed
        // between the two calls.
        if (::sigaction(kSignals[k], &ours, &replaced) != 0) continue;
        // Someone changed it in between: a copy of ours is followed, anyone else's is put back.
        if (is_default(replaced) || is_marked(replaced))
            previous[k] = replaced;
        else
            ::sigaction(kSignals[k], &replaced, nullptr);
    }
}

}  // namespace

// Returns -1 only for a name longer than kNameMax; otherwise the loop runs until a slot is
// claimed. The index counts across blocks: slot 3 of the second block is 64 + 3 = 67.
int enrol(int folder_fd, const std::string& name) {
    if (name.size() > kNameMax) return -1;
    std::call_once(installed, install);
    int index = 0;
    for (Block* block = &first_block;; block = block->next.load(std::memory_order_acquire)) {
        for (Slot& slot : block->slots) {
            bool expected = false;
            if (slot.taken.compare_exchange_strong(expected, true)) {
                write_slot(slot, true, folder_fd, name);
                return index;
            }
            ++index;
        }
        // Two threads may both find no next block; the one that loses the compare-exchange deletes
        // its own, and both then step into the block that was linked.
        if (!block->next.load(std::memory_order_acquire)) {
            Block* fresh = new Block;  // never freed: the handler may be reading it
            Block* none = nullptr;
            if (!block->next.compare_exchange_strong(none, fresh)) delete fresh;
        }
    }
}

// Slot 67 means 67 / 64 = 1 hop to the second block, position 67 % 64 = 3; a negative slot or one
// past the chain is ignored.
void withdraw(int slot) {
    if (slot < 0) return;
    Block* block = &first_block;
    for (int k = slot / static_cast<int>(kSlotsPerBlock); k > 0 && block; --k)
        block = block->next.load(std::memory_order_acquire);
    if (!block) return;
    Slot& found = block->slots[static_cast<std::size_t>(slot) % kSlotsPerBlock];
    // The slot is rewritten as not live before taken is released, so no enrol can claim it
    // mid-write, and the handler stops unlinking the file from here on.
    write_slot(found, false, -1, std::string());
    found.taken.store(false, std::memory_order_release);
}

}  // namespace output_commit::signal_cleanup
