/*
 * Sends every file and folder call of the commit layer through one counting seam, so a test can
 * make the n-th call of a kind fail and can run code after a chosen call. enter raises the kind's
 * count; when that count falls inside a planned window, it sets errno and reports failure without
 * making the call. leave then runs and removes the steps planned for that kind and count. Counts,
 * windows and flags are atomics. The step list and the trace share one mutex, which ordinary calls
 * take only while tracing is on or after a step has been planned.
 */
#include "system_calls.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include "output_commit/fault_injection.h"

namespace output_commit {
namespace testing {
namespace {

// One entry per kind from 0 up to Call::unlock; index_of casts a Call straight to its entry in
// counts and faults.
constexpr std::size_t kKinds = static_cast<std::size_t>(Call::unlock) + 1;

struct Fault {
    std::atomic<int> first{0};  // the count of the first call that fails; 0 for none
    // Inclusive end of the window; it is read only while first is above zero.
    std::atomic<int> last{0};
    std::atomic<int> err{0};
};

// at is an absolute call count, fixed when the step is planned.
struct Step {
    Call call;
    int at;
    std::function<void()> run;
};

// Reset only by clear_faults, so fail_call and after_call count their nth from the calls already
// made.
std::array<std::atomic<int>, kKinds> counts{};
std::array<Fault, kKinds> faults;
// Steps and the trace are rare and for tests only: a flag keeps the lock off every other call.
std::atomic<bool> steps_waiting{false};
std::atomic<bool> tracing{false};
std::mutex guard;
std::vector<Step> steps;
std::vector<Call> trace;

std::size_t index_of(Call call) { return static_cast<std::size_t>(call); }

}  // namespace

// With 5 creates made, fail_call(create, 2, ENOSPC, 3) fails calls 7, 8 and 9; times 0 leaves an
// empty window. first is cleared before err and last are set, and is set after them, so enter,
// which reads first before the rest, sees either no window or a whole one.
void fail_call(Call call, int nth, int err, int times) {
    auto& fault = faults[index_of(call)];
    fault.first = 0;
    if (nth <= 0) return;
    const int now = counts[index_of(call)].load();
    fault.err = err;
    fault.last = now + nth + times - 1;
    fault.first = now + nth;
}

// With 3 renames made, nth 1 runs the step right after the fourth rename.
void after_call(Call call, int nth, std::function<void()> step) {
    const std::lock_guard lock(guard);
    steps.push_back({call, counts[index_of(call)].load() + nth, std::move(step)});
    steps_waiting = true;
}

int calls_made(Call call) { return counts[index_of(call)].load(); }

void trace_calls(bool on) { tracing = on; }

std::vector<Call> traced_calls() {
    const std::lock_guard lock(guard);
    return trace;
}

// last and err are left as they are; they are not read while first is 0.
void clear_faults() {
    const std::lock_guard lock(guard);
    for (auto& fault : faults) fault.first = 0;
    for (auto& count : counts) count = 0;
    steps.clear();
    steps_waiting = false;
    tracing = false;
    trace.clear();
}

namespace {

// Counts the call; true (with errno set) when the test asked it to fail.
std::pair<int, bool> enter(Call call) {
    // Counted before the fault check, so a call made to fail still counts and still runs the steps
    // planned for it.
    const int count = ++counts[index_of(call)];
    if (tracing) {
        const std::lock_guard lock(guard);
        trace.push_back(call);
    }
    const auto& fault = faults[index_of(call)];
    const int first = fault.first.load();
    if (first <= 0 || count < first || count > fault.last.load()) return {count, false};
    errno = fault.err;
    return {count, true};
}

// Runs the test's steps due after this call; errno stays as the call left it.
void leave(Call call, int count) {
    // The flag stays set until clear_faults, even after every step has run; it only spares the
    // lock when nothing was ever planned.
    if (!steps_waiting) return;
    std::vector<std::function<void()>> due;
    {
        const std::lock_guard lock(guard);
        for (auto it = steps.begin(); it != steps.end();) {
            if (it->call == call && it->at == count) {
                // Steps are moved out under the lock and run after it is released, so a step may
                // make seam calls or plan new steps without blocking on guard.
                due.push_back(std::move(it->run));
                it = steps.erase(it);
            } else {
                ++it;
            }
        }
    }
    const int saved = errno;
    for (auto& step : due) step();
    errno = saved;
}

// Makes the call unless the test asked it to fail, then runs the test's steps after it.
template <typename Real>
auto through_seam(Call call, Real real) {
    const auto [count, fails] = enter(call);
    // A failed call is never made; it returns -1 of the real call's return type, int or ssize_t,
    // with the errno enter set.
    auto result = fails ? decltype(real())(-1) : real();
    leave(call, count);
    return result;
}

}  // namespace
}  // namespace testing

namespace calls {

using testing::Call;
using testing::through_seam;

int create_at(int folder, const std::string& name, int flags, unsigned mode) {
    return through_seam(Call::create, [&] {
        // O_CREAT with O_EXCL fails with EEXIST on any existing name, a symbolic link included, so
        // only a new file is ever opened.
        return ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    });
}

int link_at(int folder, const std::string& from, const std::string& to) {
    // Both names are in the same folder; with flags 0, a symbolic link `from` is linked itself,
    // not followed.
    return through_seam(Call::link, [&] { return ::linkat(folder, from.c_str(), folder, to.c_str(), 0); });
}

int rename_at(int folder, const std::string& from, const std::string& to) {
    return through_seam(Call::rename, [&] { return ::renameat(folder, from.c_str(), folder, to.c_str()); });
}

int rename_new_at(int folder, const std::string& from, const std::string& to) {
    // Counted and failed as Call::rename, together with rename_at.
    return through_seam(Call::rename,
                        [&] { return ::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE); });
}

int unlink_at(int folder, const std::string& name) {
    return through_seam(Call::unlink, [&] { return ::unlinkat(folder, name.c_str(), 0); });
}

int close_fd(int fd) {
    // Not routed through through_seam, because a planned failure still has to close the
    // descriptor.
    const auto [count, fails] = testing::enter(Call::close);
    int result = 0;
    if (fails) {
        // The descriptor goes whatever is reported, as with a real failing close.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        result = -1;
    } else {
        result = ::close(fd);
    }
    testing::leave(Call::close, count);
    return result;
}

int data_sync(int fd) {
    return through_seam(Call::sync, [&] {
        int result = 0;
        // Retries only on EINTR; any other error is returned.
        while ((result = ::fdatasync(fd)) != 0 && errno == EINTR) {
        }
        return result;
    });
}

int folder_sync(int fd) {
    return through_seam(Call::folder_sync, [&] {
        int result = 0;
        while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
        }
        return result;
    });
}

ssize_t write_some(int fd, const void* bytes, std::size_t size) {
    return through_seam(Call::write, [&] { return ::write(fd, bytes, size); });
}

ssize_t write_some_at(int fd, const void* bytes, std::size_t size, off_t at) {
    return through_seam(Call::write, [&] { return ::pwrite(fd, bytes, size, at); });
}

ssize_t copy_range(int from, off_t* from_at, int to, off_t* to_at, std::size_t size) {
    return through_seam(Call::copy_range, [&] { return ::copy_file_range(from, from_at, to, to_at, size, 0); });
}

int clone(int to, int from) {
    // The destination descriptor comes first; to then shares from's data instead of copying it,
    // where the file system allows this.
    return through_seam(Call::clone, [&] { return ::ioctl(to, FICLONE, from); });
}

int chown_at(int folder, const std::string& name, uid_t owner, gid_t group) {
    // AT_SYMLINK_NOFOLLOW changes the owner of a symbolic link itself; chmod_at passes 0 and so
    // follows links.
    return through_seam(Call::chown,
                        [&] { return ::fchownat(folder, name.c_str(), owner, group, AT_SYMLINK_NOFOLLOW); });
}

int chown_fd(int fd, uid_t owner, gid_t group) {
    return through_seam(Call::chown, [&] { return ::fchown(fd, owner, group); });
}

int chmod_at(int folder, const std::string& name, unsigned mode) {
    return through_seam(Call::chmod, [&] { return ::fchmodat(folder, name.c_str(), mode, 0); });
}

int chmod_fd(int fd, unsigned mode) {
    return through_seam(Call::chmod, [&] { return ::fchmod(fd, mode); });
}

int set_times(int fd, const struct timespec times[2]) {
    return through_seam(Call::times, [&] { return ::futimens(fd, times); });
}

int lock_folder(int fd, bool wait) {
    return through_seam(Call::lock, [&] {
        int result = 0;
        // Without wait, a lock held elsewhere fails at once with EWOULDBLOCK.
        while ((result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
        }
        return result;
    });
}

int unlock_folder(int fd) {
    return through_seam(Call::unlock, [&] { return ::flock(fd, LOCK_UN); });
}

}  // namespace calls
}  // namespace output_commit
