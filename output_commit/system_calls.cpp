#include "system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "output_commit/fault_injection.h"

namespace output_commit {
namespace testing {
namespace {

struct Fault {
    std::atomic<int> countdown{0};
    std::atomic<int> remaining{0};
    std::atomic<int> err{0};
};
Fault faults[6];

// True (with errno set) when the test asked this call to fail.
bool injected(Call call) {
    auto& fault = faults[static_cast<int>(call)];
    if (fault.countdown <= 0) return false;
    if (fault.countdown > 1) {
        --fault.countdown;
        return false;
    }
    if (fault.remaining <= 0) return false;
    if (--fault.remaining == 0) fault.countdown = 0;
    errno = fault.err;
    return true;
}

}  // namespace

void fail_call(Call call, int nth, int err, int times) {
    auto& fault = faults[static_cast<int>(call)];
    fault.err = err;
    fault.remaining = times;
    fault.countdown = nth;
}

void clear_faults() {
    for (auto& fault : faults) fault.countdown = 0;
}

}  // namespace testing

namespace calls {

using testing::Call;
using testing::injected;

int create_at(int folder, const std::string& name, int flags, unsigned mode) {
    if (injected(Call::create)) return -1;
    return ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int link_at(int folder, const std::string& from, const std::string& to) {
    return injected(Call::link) ? -1 : ::linkat(folder, from.c_str(), folder, to.c_str(), 0);
}

int rename_at(int folder, const std::string& from, const std::string& to) {
    return injected(Call::rename) ? -1 : ::renameat(folder, from.c_str(), folder, to.c_str());
}

int unlink_at(int folder, const std::string& name) {
    return injected(Call::unlink) ? -1 : ::unlinkat(folder, name.c_str(), 0);
}

int close_fd(int fd) {
    if (injected(Call::close)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return ::close(fd);
}

int data_sync(int fd) {
    if (injected(Call::sync)) return -1;
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) return -1;
    return 0;
}

}  // namespace calls
}  // namespace output_commit
