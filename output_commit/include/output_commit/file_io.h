// The two I/O pieces every writer of outputs shares: writing a whole buffer and copying a whole
// file. Both go through the commit layer's system-call seam (fault_injection.h), so that a test can
// fail any of their writes. Both return false with errno set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace output_commit {

// Writes all `size` bytes at the descriptor's offset, again after EINTR and after a short write. A
// write that takes no bytes is ENOSPC: there was no room for them.
bool write_all(int fd, const void* bytes, std::size_t size);
// The same at `offset`, leaving the descriptor's offset alone.
bool write_all_at(int fd, const void* bytes, std::size_t size, std::uint64_t offset);

// Copies the whole regular file open as `from` into the empty file open for writing as `to`, from
// their first bytes on: a clone of its extents where the file system shares them, else
// copy_file_range, else read and written; an error that says one way is not taken here (EXDEV,
// ENOTSUP, EINVAL, ...) moves on to the next. Write-back starts as the copy goes (writeback.h). A
// source whose length changes while it is copied gives EIO: a copy is only ever whole. Neither
// descriptor is closed and no metadata is copied.
bool copy_file(int from, int to);

}  // namespace output_commit
