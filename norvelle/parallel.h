// A parallel loop over [0, count) on oneTBB's shared pool. The body takes a sub-range
// [begin, end) and must touch only the slots of its own indices.
#pragma once

#include <sys/resource.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstdint>

namespace norvelle {

// oneTBB starts its workers from inside its own threads, where a failed start (no room for a
// stack under an address-space limit) cannot be caught and ends the calling program. Under such
// a limit the loop therefore stays on the calling thread.
inline bool may_start_pool_threads() {
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY;
}

template <typename Body>
void parallel_indices(uint64_t count, const Body& body) {
    if (count == 0) return;
    if (count == 1 || !may_start_pool_threads()) {  // one index is not worth waking the pool
        body(uint64_t{0}, count);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, count),
                      [&body](const tbb::blocked_range<uint64_t>& range) { body(range.begin(), range.end()); });
}

}  // namespace norvelle
