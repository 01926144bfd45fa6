// The broadcast-extension ("bext") record: read from an input, written in front of an output's fmt
// chunk, or made new and stamped with an originator reference, date and time.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "chunk_walk/bext_layout.h"

namespace legacy_conversion {

class ByteStream;

// The fixed fields (602 bytes) plus an empty, terminated coding history.
inline constexpr uint32_t kBextMinimumSize = chunk_walk::kBextFixedSize + 2;
// Larger bodies are refused rather than held in memory whole.
inline constexpr uint32_t kBextMaximumSize = 16u * 1024 * 1024;

inline constexpr uint32_t kOriginatorReferenceOffset = chunk_walk::kBextOriginatorReference.offset;
inline constexpr uint32_t kOriginatorReferenceSize = chunk_walk::kBextOriginatorReference.size;
// The stamp's nine random digits end the originator reference.
inline constexpr uint32_t kStampDigitCount = 9;
inline constexpr uint32_t kStampDigitsOffset = kOriginatorReferenceOffset + kOriginatorReferenceSize - kStampDigitCount;
inline constexpr uint32_t kOriginationDateOffset = chunk_walk::kBextOriginationDate.offset;
inline constexpr uint32_t kOriginationTimeOffset = chunk_walk::kBextOriginationTime.offset;

// Originator-reference prefixes (17 characters, then the local time as HHMMSS).
inline constexpr const char* kSplitWavStamp = "VZKCONVRTSPLITWAV%H%M%S";
inline constexpr const char* kWav2BwfStamp = "VZKCONVRTSPLITWAV%H%M%S";
inline constexpr const char* kSplitAiffStamp = "VZKCONVRTSPLITAIF%H%M%S";
inline constexpr const char* kAiff2WavStamp = "VZKCONVERT2BWFWAV%H%M%S";
inline constexpr const char* kCombineWavStamp = "VZKCONVRTCOMBIWAV%H%M%S";

struct BextChunk {
    char id[4] = {'b', 'e', 'x', 't'};
    std::vector<uint8_t> body;  // never shorter than kBextMinimumSize; its size is the chunk size

    uint32_t size() const { return static_cast<uint32_t>(body.size()); }
};

using BextPtr = std::unique_ptr<BextChunk>;

// A zeroed record of max(requested, 604) bytes; nullptr when memory runs out or the request is
// above kBextMaximumSize.
BextPtr NewBextChunk(uint32_t requested_size);

// Reads a bext body at the stream's position. A declared size larger than the bytes present is
// clamped to what is there; the record is zero-extended to at least 604 bytes. The stream is left
// after the bytes read (the caller's chunk walk decides where the next chunk starts).
BextPtr ReadBextChunk(uint32_t declared_size, ByteStream& in);

// Writes "bext", the size, the body and a zero pad byte when the size is odd. Returns the bytes
// written (8 + size + pad), or 0 when the record is missing or a write failed.
uint64_t WriteBextChunk(const BextChunk* bext, ByteStream& out);

// A new 604-byte record stamped from the local time of `now`: the originator reference is the
// prefix format expanded (17 characters + HHMMSS) and nine random digits, then the date
// "%Y-%m-%d" and the time "%H:%M:%S". nullptr when memory runs out.
BextPtr stamp_bext_chunk_at(const char* prefix_format, std::time_t now);
BextPtr StampBextChunk(const char* prefix_format);

// Draws nine fresh random digits into the originator reference (a routine with two outputs gives
// each its own reference).
void redraw_stamp_digits(BextChunk& bext);

}  // namespace legacy_conversion
