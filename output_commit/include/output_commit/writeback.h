// Starts writing a file's finished bytes to disk while the rest is still being made, so that the
// sync before the commit waits for little, and waits for the older steps so that no more than
// about two steps of a file are dirty at once. A writer calls it after each block it writes.
// Errors are left to that sync: the commit layer syncs through a descriptor of its own, opened
// before any write, which reports every write-back error since (what waits here may have seen).
#pragma once

#include <cstdint>

namespace output_commit {

class Writeback {
public:
    Writeback() = default;
    // fd is the writer's descriptor; it stays the writer's.
    explicit Writeback(int fd) : fd_(fd) {}

    // Every byte before `end` is written.
    void written_to(std::uint64_t end);
    // The same, for a writer that writes at the descriptor's offset without counting its bytes.
    void written();

private:
    int fd_ = -1;
    std::uint64_t started_ = 0;  // write-back started for the bytes before here
    std::uint64_t waited_ = 0;   // and waited for before here
};

}  // namespace output_commit
