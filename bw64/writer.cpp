/*
 * Writes the fixed 80-byte header with zero sizes when constructed, appends samples through
 * write_pcm(), and at close() appends the pending chunks, then patches the header in place. The
 * JUNK chunk at offset 12 is exactly as long as a ds64 chunk with an empty table, so promotion to
 * RF64 overwrites it without moving fmt or data. file_bytes_ counts every appended byte and
 * data_bytes_ only the samples, and close() derives both header sizes from them.
 */
#include "bw64/writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bw64/error.h"
#include "chunk_walk/byte_order.h"
#include "chunk_walk/form.h"
#include "output_commit/file_io.h"

namespace bw64 {
namespace {

// Fixed header layout: RIFF(12) JUNK(8 + 28) fmt(8 + 16) data(8).
constexpr uint64_t kJunkOffset = 12;
// Offsets: JUNK at 12, fmt at 12 + 8 + 28 = 48 with its 16-byte body at 56, the data header at 72,
// so samples start at kHeaderSize, 80.
constexpr uint32_t kDs64BodySize = 28;
constexpr uint64_t kFmtOffset = kJunkOffset + 8 + kDs64BodySize;
constexpr uint64_t kDataOffset = kFmtOffset + 8 + 16;
constexpr uint64_t kHeaderSize = kDataOffset + 8;
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFFu;

}  // namespace

Writer::Writer(const std::string& path, const PcmFormat& format, WriterOptions options)
    : path_(path), format_(format), options_(options) {
    // The format is checked before the file is opened, so a refused format leaves no file behind.
    check_format();
    // O_EXCL makes open fail when the path already exists; the 0666 mode is reduced by the process
    // umask.
    fd_ = FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd_.valid()) fail("cannot create");
    writeback_ = output_commit::Writeback(fd_.get());
    write_header();
}

Writer::Writer(FileDescriptor fd, const std::string& name, const PcmFormat& format, WriterOptions options)
    : path_(name), format_(format), options_(options), fd_(std::move(fd)) {
    check_format();
    if (!fd_.valid()) throw Error("cannot create \"" + name + "\": no file to write");
    writeback_ = output_commit::Writeback(fd_.get());
    write_header();
}

void Writer::check_format() const {
    if (format_.channels == 0 ||
        (format_.bits_per_sample != 16 && format_.bits_per_sample != 24 && format_.bits_per_sample != 32))
        throw Error("cannot write \"" + path_ + "\": unsupported PCM format");
}

void Writer::write_header() {
    uint8_t header[kHeaderSize] = {};
    chunk_walk::store_form_header(header, make_id("RIFF"), 0, make_id("WAVE"));
    chunk_walk::store_chunk_header(header + kJunkOffset, make_id("JUNK"), kDs64BodySize);
    chunk_walk::store_chunk_header(header + kFmtOffset, make_id("fmt "), chunk_walk::kFormatFieldsSize);
    const auto fmt = chunk_walk::encode_format_fields(pcm_format_fields(format_));
    std::memcpy(header + kFmtOffset + 8, fmt.data(), fmt.size());
    chunk_walk::store_chunk_header(header + kDataOffset, make_id("data"), 0);
    write_all(header, sizeof header);
}

uint64_t Writer::write_pcm(const uint8_t* from, uint64_t frames) {
    if (closed_) throw Error("cannot write \"" + path_ + "\": already closed");
    const uint64_t bytes = frames * format_.block_align();
    write_all(from, bytes);
    data_bytes_ += bytes;
    // writeback_ is given the new end of the file only after the bytes are written and counted.
    writeback_.written_to(file_bytes_);
    return frames;
}

void Writer::add_chunk(const ChunkId& id, std::vector<uint8_t> body) {
    // A larger chunk would need its own ds64 table entry, for which the reserved room is too small.
    if (body.size() >= kSizeInDs64)
        throw Error("cannot write \"" + path_ + "\": chunk \"" + printable_id_text(id) + "\" is too large");
    pending_.push_back({id, std::move(body)});
}

void Writer::add_chunk(const AxmlChunk& axml) { add_chunk(make_id("axml"), axml.xml); }

void Writer::add_chunk(const ChnaChunk& chna) { add_chunk(make_id("chna"), serialize_chna_chunk(chna)); }

void Writer::close() {
    if (closed_) return;
    // closed_ is set before any write, so after a close() that throws, a later close() returns at
    // once and write_pcm() refuses.
    closed_ = true;
    const uint8_t pad = 0;
    // An odd data size such as 9 bytes takes one pad byte that data_bytes_ does not count, so data
    // keeps its true size while the next chunk starts on an even offset.
    if (data_bytes_ & 1) write_all(&pad, 1);
    for (const auto& chunk : pending_) {
        uint8_t head[chunk_walk::kChunkHeaderSize];
        // The cast is exact because add_chunk() refused bodies of 0xFFFFFFFF bytes or more.
        chunk_walk::store_chunk_header(head, chunk.id, static_cast<uint32_t>(chunk.body.size()));
        write_all(head, sizeof head);
        write_all(chunk.body.data(), chunk.body.size());
        if (chunk.body.size() & 1) write_all(&pad, 1);
    }
    pending_.clear();

    // Everything after the form's own id and size: 4000 bytes of samples give a file of 80 + 4000
    // = 4080 bytes and a form size of 4072.
    const uint64_t riff_size = file_bytes_ - 8;
    // With >=, a size of exactly 0xFFFFFFFF also promotes, as that value would read as the marker
    // that sends a reader to ds64.
    rf64_ = riff_size >= options_.rf64_threshold || data_bytes_ >= options_.rf64_threshold;
    uint8_t field[4];
    if (rf64_) {
        uint8_t ds64[chunk_walk::kChunkHeaderSize + kDs64BodySize] = {};
        chunk_walk::store_chunk_header(ds64, make_id("ds64"), kDs64BodySize);
        chunk_walk::store_le(ds64 + 8, riff_size, 8);
        chunk_walk::store_le(ds64 + 16, data_bytes_, 8);
        chunk_walk::store_le(ds64 + 24, frames_written(), 8);
        // table length stays 0
        write_at(kJunkOffset, ds64, sizeof ds64);
        chunk_walk::store_le(field, kSizeInDs64, 4);
    } else {
        chunk_walk::store_le(field, data_bytes_, 4);
    }
    write_at(kDataOffset + 4, field, 4);
    uint8_t form[chunk_walk::kFormHeaderSize];
    chunk_walk::store_form_header(form, make_id(rf64_ ? "RF64" : "RIFF"),
                                  rf64_ ? kSizeInDs64 : static_cast<uint32_t>(riff_size), make_id("WAVE"));
    write_at(0, form, sizeof form);
    if (!fd_.close()) fail("cannot close");
}

void Writer::write_all(const uint8_t* from, uint64_t bytes) {
    if (!output_commit::write_all(fd_.get(), from, static_cast<std::size_t>(bytes))) fail("cannot write");
    file_bytes_ += bytes;
}

void Writer::write_at(uint64_t offset, const uint8_t* from, std::size_t bytes) {
    if (!output_commit::write_all_at(fd_.get(), from, bytes, offset)) fail("cannot write");
}

void Writer::fail(const char* what) const {
    const int error = errno;
    // errno is read before anything else; a write that stored fewer bytes without setting it
    // reports "short write".
    throw Error(std::string(what) + " \"" + path_ + "\": " + (error ? std::strerror(error) : "short write"));
}

}  // namespace bw64
