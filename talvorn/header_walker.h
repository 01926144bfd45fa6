// Finds where the sample data of a sound file sits, from the container's own header.
// libsndfile knows this after opening a file but publishes no call for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace talvorn {

struct DataExtent {
    uint64_t offset = 0;  // first byte of sample data from the start of the file
    uint64_t length = 0;  // bytes of sample data, never past the file's end
    uint64_t stated = 0;  // bytes of sample data as the header gives them, before that cut
};

// Reads up to size bytes at offset into buffer; returns the bytes read.
using ByteReader = std::function<size_t(uint64_t offset, void* buffer, size_t size)>;

// Walks RIFF/RIFX/WAVE (extensible too), RF64/BW64 (ds64), AIFF/AIFC (SSND offset), Sony Wave64
// CAF and Sun AU. Every size is bounded by file_size. Nothing when the container is not one of these or
// has no sample-data chunk.
std::optional<DataExtent> find_sample_data(const ByteReader& read, uint64_t file_size);

// True when the size of the whole file that the container's header states (RIFF, RIFX, RF64 and
// BW64 through "ds64", AIFF/AIFC, Wave64) is the file's size; true for containers without one.
bool whole_size_agrees(const ByteReader& read, uint64_t file_size);

// The same over bytes in memory.
std::optional<DataExtent> find_sample_data(const unsigned char* bytes, size_t size);

}  // namespace talvorn
