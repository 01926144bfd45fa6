// Handles of the interface: a 64-bit context address does not fit in an int, so each context gets
// a non-zero int id in a process-wide table.
#pragma once

#include <memory>

#include "dsp_context.h"

namespace talvorn::registry {

// Makes a new context; its id, or 0 when none could be made.
int create();
// The context an id names, or null for 0 and unknown ids.
dsp_context* find(int handle);
// Takes the context out of the table (the caller destroys it); null for 0 and unknown ids.
std::unique_ptr<dsp_context> release(int handle);

}  // namespace talvorn::registry
