// A second copy of the commit layer in a shared library of its own, as libtalvorn.so and the
// program each hold one: its set stays open, holding a temporary file, until the process ends.
#include <unistd.h>

#include "output_commit/output_set.h"

extern "C" __attribute__((visibility("default"))) int hold_in_second_copy(const char* target) {
    static output_commit::OutputSet set;
    const int index = set.add(target);
    if (index < 0) return 1;
    const int fd = set.take_fd(static_cast<std::size_t>(index));
    const bool written = ::write(fd, "unfinished", 10) == 10;
    return ::close(fd) == 0 && written ? 0 : 1;
}
