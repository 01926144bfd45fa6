// The machine's memory status, and the report that sizes the mux loop's blocks.
#pragma once

#include <cstdint>
#include <functional>

namespace norvelle {

struct MemoryStatus {
    uint32_t memory_load = 0;  // percent of physical memory in use
    uint64_t total_physical = 0;
    uint64_t available_physical = 0;
    uint64_t total_page_file = 0;
    uint64_t available_page_file = 0;
    uint64_t total_virtual = 0;
    uint64_t available_virtual = 0;
    uint64_t available_extended_virtual = 0;
};

using MemoryStatusQuery = std::function<MemoryStatus()>;

// /proc/meminfo (MemAvailable, capped by the cgroup's memory limit) and the process limits.
MemoryStatus query_system_memory_status();

// Replaces the query for every following report; an empty function restores the system's.
void set_memory_status_query(MemoryStatusQuery query);

// Logs eight lines about memory and returns the free physical memory, at most 2 GiB.
uint64_t report_memory_status();

}  // namespace norvelle
