// Random-access bytes that the reader parses: a file, or memory (for tests and fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bw64 {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Length fixed when the source was opened; every size in the file is checked against it.
    virtual uint64_t size() const = 0;
    // Reads up to n bytes at offset and returns how many it got: fewer only at the end of the
    // source. Throws Error on an I/O error.
    virtual std::size_t read_at(uint64_t offset, void* into, std::size_t n) const = 0;
};

// Opens a regular file for reading; throws Error naming the path and the reason.
std::unique_ptr<ByteSource> open_file_source(const std::string& path);

std::unique_ptr<ByteSource> memory_source(std::vector<uint8_t> bytes);

}  // namespace bw64
