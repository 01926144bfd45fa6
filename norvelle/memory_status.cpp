/*
 * Gathers a memory snapshot from /proc and the cgroup files, lets a test replace that query, and
 * logs the snapshot in eight lines. It then returns the free memory that the blocks may be planned
 * with. The physical figures are narrowed first by the cgroup limit and then by the free address
 * space, and the paging file figures are physical plus swap.
 */
#include "memory_status.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "log.h"

namespace norvelle {
namespace {

constexpr uint64_t kPlanningCap = 0x80000000ull;    // 2 GiB
constexpr uint64_t kUserAddressSpace = 1ull << 47;  // x86-64 user space when unlimited

std::mutex query_mutex;
MemoryStatusQuery installed_query;

// A "Key:   value kB" field of /proc/meminfo or /proc/self/status, in bytes.
std::optional<uint64_t> kb_field(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
        std::istringstream fields(line.substr(key.size() + 1));
        uint64_t kb = 0;
        // Only the first number after the colon counts, so "MemTotal: 16384 kB" gives 16777216.
        if (fields >> kb) return kb * 1024;
    }
    return std::nullopt;
}

// A file holding one number ("max" and anything else unreadable give nothing).
std::optional<uint64_t> number_file(const std::string& path) {
    std::ifstream in(path);
    uint64_t value = 0;
    if (in >> value) return value;
    return std::nullopt;
}

// The cgroup v2 directory of this process, or empty.
std::string cgroup_v2_dir() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("0::", 0) == 0) return "/sys/fs/cgroup" + line.substr(3);
    return {};
}

// Limit and usage of the cgroup the process runs in, when it has a limit.
std::optional<std::pair<uint64_t, uint64_t>> cgroup_limit_and_usage() {
    const std::string dir = cgroup_v2_dir();
    if (!dir.empty()) {
        // The process's own cgroup is tried first, then the root; a "max" limit does not read as a
        // number and moves on to the next one.
        for (const std::string& d : {dir, std::string("/sys/fs/cgroup")}) {
            auto limit = number_file(d + "/memory.max");
            if (limit) return std::make_pair(*limit, number_file(d + "/memory.current").value_or(0));
        }
    }
    auto limit = number_file("/sys/fs/cgroup/memory/memory.limit_in_bytes");
    // For cgroup v1, values of 2^60 and above are taken as no limit.
    if (limit && *limit < (1ull << 60))
        return std::make_pair(*limit, number_file("/sys/fs/cgroup/memory/memory.usage_in_bytes").value_or(0));
    return std::nullopt;
}

}  // namespace

MemoryStatus query_system_memory_status() {
    MemoryStatus s;
    s.total_physical = kb_field("/proc/meminfo", "MemTotal").value_or(0);
    s.available_physical =
        kb_field("/proc/meminfo", "MemAvailable").value_or(kb_field("/proc/meminfo", "MemFree").value_or(0));
    if (auto cgroup = cgroup_limit_and_usage()) {
        auto [limit, usage] = *cgroup;
        s.total_physical = std::min(s.total_physical, limit);
        // A 4 GiB limit with 3 GiB in use leaves at most 1 GiB available, and usage at or above
        // the limit leaves 0.
        s.available_physical = std::min(s.available_physical, limit > usage ? limit - usage : 0);
    }
    const uint64_t swap_total = kb_field("/proc/meminfo", "SwapTotal").value_or(0);
    const uint64_t swap_free = kb_field("/proc/meminfo", "SwapFree").value_or(0);
    s.total_page_file = s.total_physical + swap_total;
    s.available_page_file = s.available_physical + swap_free;

    struct rlimit as {};
    s.total_virtual = kUserAddressSpace;
    // An unlimited RLIMIT_AS leaves the 47-bit user space, and a finite limit is capped to it.
    if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY)
        s.total_virtual = std::min<uint64_t>(as.rlim_cur, kUserAddressSpace);
    const uint64_t used_virtual = kb_field("/proc/self/status", "VmSize").value_or(0);
    // The result is clamped at zero so that a VmSize above the limit does not wrap.
    s.available_virtual = s.total_virtual > used_virtual ? s.total_virtual - used_virtual : 0;
    s.available_extended_virtual = 0;
    // A process limit on address space bounds what the buffers can take, whatever is free.
    s.available_physical = std::min(s.available_physical, s.available_virtual);

    // 16 GiB total with 4 GiB available gives a load of 100 - 25 = 75. The load stays 0 when the
    // total is unknown or the available figure exceeds it.
    if (s.total_physical > 0 && s.available_physical <= s.total_physical)
        s.memory_load = static_cast<uint32_t>(100 - s.available_physical * 100 / s.total_physical);
    return s;
}

void set_memory_status_query(MemoryStatusQuery query) {
    std::lock_guard<std::mutex> lock(query_mutex);
    installed_query = std::move(query);
}

uint64_t report_memory_status() {
    MemoryStatus s;
    {
        std::lock_guard<std::mutex> lock(query_mutex);
        // The query runs under the lock, so a query installed at the same time cannot be replaced
        // while it runs.
        s = installed_query ? installed_query() : query_system_memory_status();
    }
    auto kb = [](uint64_t bytes) { return static_cast<long long>(bytes >> 10); };
    log_printf("There is  %*ld percent of memory in use.\n", 7, static_cast<long>(s.memory_load));
    log_printf("There are %*lld total KB of physical memory.\n", 7, kb(s.total_physical));
    log_printf("There are %*lld free  KB of physical memory.\n", 7, kb(s.available_physical));
    log_printf("There are %*lld total KB of paging file.\n", 7, kb(s.total_page_file));
    log_printf("There are %*lld free  KB of paging file.\n", 7, kb(s.available_page_file));
    log_printf("There are %*lld total KB of virtual memory.\n", 7, kb(s.total_virtual));
    log_printf("There are %*lld free  KB of virtual memory.\n", 7, kb(s.available_virtual));
    log_printf("There are %*lld free  KB of extended memory.\n", 7, kb(s.available_extended_virtual));
    // Capped at kPlanningCap, so blocks are planned from at most 2 GiB whatever the machine
    // reports.
    return std::min(s.available_physical, kPlanningCap);
}

}  // namespace norvelle
