// The 12-byte file header of a RIFF-like or IFF form: its id, the form's size and its type.
#pragma once

#include <cstdint>
#include <optional>

#include "chunk_walk/byte_order.h"
#include "chunk_walk/chunk_header.h"

namespace chunk_walk {

inline constexpr uint64_t kFormHeaderSize = 12;

struct Form {
    ChunkId id{};                   // "RIFF", "RIFX", "RF64", "BW64" or "FORM"
    ChunkId type{};                 // "WAVE", "AIFF", "AIFC"... as the file has it
    uint32_t size = 0;              // the 32-bit form size (0xFFFFFFFF in RF64: the real one is in ds64)
    Endian order = Endian::little;  // of every chunk size in the file
    bool ds64 = false;              // RF64 and BW64: 64-bit sizes live in a leading "ds64" chunk

    bool is(const char* four) const { return id_is(id, four); }
    bool type_is(const char* four) const { return id_is(type, four); }
};

// The form the 12 bytes at the start of a file open, or nothing for any other file.
std::optional<Form> read_form(const uint8_t* head);

}  // namespace chunk_walk
