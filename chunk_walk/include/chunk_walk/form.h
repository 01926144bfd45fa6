// The file header of a chunked form: RIFF-like and IFF (12 bytes), Wave64 (40 bytes) and CAF (8
// bytes): its id, its size, its type and how its chunk headers are laid out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "chunk_walk/byte_order.h"
#include "chunk_walk/chunk_header.h"

namespace chunk_walk {

inline constexpr uint64_t kFormHeaderSize = 12;
// Enough bytes to tell every form apart (Wave64's header is the longest).
inline constexpr uint64_t kLongestFormHeader = 40;

struct Form {
    ChunkId id{};    // "RIFF", "RIFX", "RF64", "BW64" or "FORM"; "riff" in Wave64, "caff" in CAF
    ChunkId type{};  // "WAVE", "AIFF", "AIFC"... as the file has it; "wave" in Wave64; none in CAF
    // As the header states it: the 32-bit form size (0xFFFFFFFF in RF64: the real one is in ds64),
    // Wave64's 64-bit length of the whole file; CAF states none.
    uint64_t size = 0;
    Endian order = Endian::little;  // of every chunk size in the file
    bool ds64 = false;              // RF64 and BW64: 64-bit sizes live in a leading "ds64" chunk
    HeaderShape shape = HeaderShape::riff;
    uint64_t first_chunk = kFormHeaderSize;  // where the first chunk header starts

    bool is(const char* four) const { return id_is(id, four); }
    bool type_is(const char* four) const { return id_is(type, four); }
};

// The byte order of a RIFF-shaped form's sizes, by its id: big-endian in RIFX and FORM (IFF).
Endian form_order(const ChunkId& id);

// Writes the kFormHeaderSize bytes of a RIFF-shaped form header (RIFF, RF64, BW64, RIFX, FORM) at
// `at`: the id, the 32-bit form size in the id's byte order, the type. read_form() reads it back.
void store_form_header(uint8_t* at, const ChunkId& id, uint32_t size, const ChunkId& type);

// The form the first `available` bytes of a file open (at most kLongestFormHeader are looked at),
// or nothing for any other file. Twelve bytes tell every form apart but Wave64.
std::optional<Form> read_form(const uint8_t* head, std::size_t available = kFormHeaderSize);

}  // namespace chunk_walk
