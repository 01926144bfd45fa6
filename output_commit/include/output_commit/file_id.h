// A file's identity on this machine: its device and inode, which every name of it shares.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace output_commit {

struct FileId {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
    friend bool operator<(const FileId& a, const FileId& b) { return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino; }
};

FileId id_of(const struct stat& status);

// What tells a file from a later one that was given the same inode number: its size and the time
// its data last changed (which a rename or a hard link leaves alone).
struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t seconds = 0;  // as the bits of a signed time
    std::uint64_t nanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp stamp_of(const struct stat& status);

}  // namespace output_commit
