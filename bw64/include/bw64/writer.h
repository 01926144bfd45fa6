// Writes a WAVE file of integer PCM: RIFF header, a JUNK chunk that reserves room for ds64, a
// 16-byte PCM fmt chunk, the data chunk, then the chunks handed to it, each padded to even size.
// At close the file becomes RF64 when the form or the data reaches the 32-bit limit.
// Every failure throws bw64::Error with the reason (error.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bw64/axml_chunk.h"
#include "bw64/chna_chunk.h"
#include "bw64/chunk_header.h"
#include "bw64/file_descriptor.h"
#include "bw64/format_chunk.h"
#include "output_commit/writeback.h"

namespace bw64 {

struct WriterOptions {
    // Size at which the form or the data chunk no longer fits a 32-bit field. Tests lower it to
    // exercise RF64 on small files.
    uint64_t rf64_threshold = 0xFFFFFFFFu;
};

class Writer {
public:
    // Creates the file; refuses to replace one that already exists. Throws Error.
    Writer(const std::string& path, const PcmFormat& format, WriterOptions options = {});
    // Writes to a file its owner already created and opened for writing; `name` is the path that
    // messages give (the user's, when the file is a temporary one that replaces it later).
    Writer(FileDescriptor fd, const std::string& name, const PcmFormat& format, WriterOptions options = {});
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // A writer destroyed without close() leaves an incomplete file for its owner to remove.
    ~Writer() = default;

    // Appends whole frames of raw little-endian PCM and returns how many were written. Throws
    // Error when the system writes fewer bytes (a full disk, an I/O error).
    uint64_t write_pcm(const uint8_t* from, uint64_t frames);
    uint64_t frames_written() const { return data_bytes_ / format_.block_align(); }
    // Bytes of the whole file so far; its length once closed.
    uint64_t bytes_written() const { return file_bytes_; }

    // Chunks written after the data chunk, in the order handed, when the file is closed.
    void add_chunk(const ChunkId& id, std::vector<uint8_t> body);
    void add_chunk(const AxmlChunk& axml);
    void add_chunk(const ChnaChunk& chna);

    // Writes the handed chunks, completes the header (as RF64 when needed) and closes the file.
    void close();
    bool promoted_to_rf64() const { return rf64_; }

private:
    void check_format() const;
    void write_header();
    void write_all(const uint8_t* from, uint64_t bytes);
    void write_at(uint64_t offset, const uint8_t* from, std::size_t bytes);
    [[noreturn]] void fail(const char* what) const;

    struct PendingChunk {
        ChunkId id;
        std::vector<uint8_t> body;
    };

    std::string path_;
    PcmFormat format_;
    WriterOptions options_;
    FileDescriptor fd_;
    output_commit::Writeback writeback_;  // the samples go to disk while later ones are made
    uint64_t file_bytes_ = 0;
    uint64_t data_bytes_ = 0;
    std::vector<PendingChunk> pending_;
    bool closed_ = false;
    bool rf64_ = false;
};

}  // namespace bw64
