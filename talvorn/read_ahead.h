// Moving samples unchanged is two copies through the page cache, one out of the input and one into
// the outputs. Reading the next block while the current one is written lets the two overlap.
#pragma once

#include <functional>

namespace talvorn {

// Runs read(slot) and write(slot) for one block after another, the next block's read alongside the
// current block's write: read on a second thread, write on the caller's. Slots are 0 and 1, so a
// caller keeps two sets of block buffers. read fills a slot and says whether another block may
// follow it; write uses the slot and says whether to go on. Reads run in order and one at a time,
// and so do writes. An exception from either ends the loop and reaches the caller. Where no thread
// can be started, the blocks are read and written one after another on the caller's thread.
void read_ahead(const std::function<bool(int slot)>& read, const std::function<bool(int slot)>& write);

}  // namespace talvorn
