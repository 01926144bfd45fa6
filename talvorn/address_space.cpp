#include "address_space.h"

#include <sys/mman.h>
#include <sys/resource.h>

namespace talvorn {

bool address_space_free(std::size_t bytes) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    // Mapped without being touched and let go again: it costs address space only, no memory.
    void* probe = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return false;
    ::munmap(probe, bytes);
    return true;
}

}  // namespace talvorn
