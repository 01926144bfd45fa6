// Walks the chunks of a RIFF (little-endian sizes) or IFF (big-endian sizes) file one header at a
// time. Every position is 64-bit and checked against the stream's length; the next header always
// starts at the end of the current body plus its pad byte, so the walk only moves forward and ends.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "byte_stream.h"

namespace vantrel::legacy {

struct ChunkHeader {
    std::array<char, 4> id{};
    uint32_t size = 0;          // as declared
    uint64_t header_pos = 0;
    uint64_t body_pos = 0;
    uint64_t present = 0;       // body bytes actually in the stream (at most size)

    bool Is(const char* four) const { return std::memcmp(id.data(), four, 4) == 0; }
    bool Complete() const { return present == size; }
    bool Odd() const { return (size & 1u) != 0; }
    // Where the next chunk starts: after the body and its pad byte.
    uint64_t End() const { return body_pos + size + (size & 1u); }
    // Every id byte is printable ASCII (32 to 126).
    bool PrintableId() const;
};

class ChunkWalker {
public:
    ChunkWalker(ByteStream& in, uint64_t start, bool big_endian = false)
        : in_(in), cursor_(start), big_endian_(big_endian) {}

    // Reads the next chunk header and leaves the stream at its body. False when fewer than 8 bytes
    // are left or a seek or read failed (see Failed()).
    bool Next(ChunkHeader& chunk);
    bool Failed() const { return failed_; }

private:
    ByteStream& in_;
    uint64_t cursor_;
    bool big_endian_;
    bool failed_ = false;
};

}  // namespace vantrel::legacy
