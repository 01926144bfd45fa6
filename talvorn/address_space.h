// Whether an amount of address space can still be had under the process's address-space limit.
#pragma once

#include <cstddef>

namespace talvorn {

// libsoxr does not check its own allocations: one that fails under an address-space limit (ulimit
// -v) crashes the process instead of returning an error. Callers ask this before libsoxr takes
// memory. True when no such limit is set, or when `bytes` of address space are free now.
bool address_space_free(std::size_t bytes);

}  // namespace talvorn
