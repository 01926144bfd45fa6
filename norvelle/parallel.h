// A parallel loop over [0, count) on oneTBB's shared pool. The body takes a sub-range
// [begin, end) and must touch only the slots of its own indices.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstdint>

namespace norvelle {

template <typename Body>
void parallel_indices(uint64_t count, const Body& body) {
    if (count == 0) return;
    if (count == 1) {  // not worth waking the pool
        body(uint64_t{0}, uint64_t{1});
        return;
    }
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, count),
                      [&body](const tbb::blocked_range<uint64_t>& range) { body(range.begin(), range.end()); });
}

}  // namespace norvelle
