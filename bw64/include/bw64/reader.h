// Reads a RIFF, RF64 or BW64 WAVE file of integer PCM: its format, its chunk list in file order,
// its chna and axml chunks, and its samples in sequential blocks of frames.
// Every failure (open, parse, read) throws bw64::Error with the reason (error.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bw64/axml_chunk.h"
#include "bw64/byte_source.h"
#include "bw64/chna_chunk.h"
#include "bw64/chunk_header.h"
#include "bw64/format_chunk.h"

namespace bw64 {

class Reader {
public:
    // Opens and parses the whole header; throws Error for anything it cannot read as PCM.
    explicit Reader(const std::string& path);
    explicit Reader(std::unique_ptr<ByteSource> source);

    const PcmFormat& format() const { return format_; }
    uint16_t channels() const { return format_.channels; }
    uint32_t sample_rate() const { return format_.sample_rate; }
    uint16_t bits_per_sample() const { return format_.bits_per_sample; }
    uint32_t block_align() const { return format_.block_align(); }

    uint64_t frame_count() const { return frame_count_; }
    uint64_t frame_position() const { return frame_position_; }
    bool at_end() const { return frame_position_ == frame_count_; }

    // Every chunk of the file in file order, duplicates included ("fmt ", "data" and ds64 too).
    const std::vector<ChunkHeader>& chunks() const { return chunks_; }
    // The first chna and axml chunks of the file, when present.
    const std::optional<ChnaChunk>& chna() const { return chna_; }
    const std::optional<AxmlChunk>& axml() const { return axml_; }

    // Reads up to `frames` frames of raw little-endian PCM (block_align() bytes each) from the
    // current position into `into`. Returns the whole frames read; fewer than asked (and than
    // are left) only when the file turned out shorter than its data chunk.
    uint64_t read_pcm(uint8_t* into, uint64_t frames);

    // The body of any chunk of chunks(), read from its own position.
    std::vector<uint8_t> read_chunk_data(const ChunkHeader& header) const;

private:
    void parse();

    std::unique_ptr<ByteSource> source_;
    PcmFormat format_;
    std::vector<ChunkHeader> chunks_;
    std::optional<ChnaChunk> chna_;
    std::optional<AxmlChunk> axml_;
    uint64_t data_offset_ = 0;
    uint64_t frame_count_ = 0;
    uint64_t frame_position_ = 0;
};

}  // namespace bw64
