// libsndfile's callbacks for writing a file through a buffer of 1 MiB.
//
// libsndfile converts and writes samples in pieces of 8 KiB, one system call each: ten minutes of
// 24-bit stereo are 20,000 writes. Gathered here, the same bytes go to the file in large writes, in
// the same order and to the same places; a seek, a read or a length query writes out what is held
// first, so libsndfile sees the file exactly as if it wrote it directly. The owner writes out what
// is held at the end of each of its own write calls, so that a failing write is still seen by the
// call that made it.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <memory>
#include <string>

namespace talvorn::dspfile {

class WriteBuffer {
public:
    // Takes the descriptor, open for writing, and closes it in every case. The buffer is taken on
    // the first small piece; without the memory for it, every piece is written as it comes.
    explicit WriteBuffer(int fd);
    ~WriteBuffer();
    WriteBuffer(const WriteBuffer&) = delete;
    WriteBuffer& operator=(const WriteBuffer&) = delete;

    // The callbacks, with this object as their user data.
    static SF_VIRTUAL_IO* callbacks();

    // Writes out what is held. False when that or any earlier system call failed; error_text()
    // then says why.
    bool flush();
    // Writes out what is held and closes the descriptor; false as flush(), or when the close failed.
    bool finish();
    bool failed() const { return failed_errno_ != 0; }
    // "System error : " and the system's text for the first failure, as libsndfile words its own.
    std::string error_text() const;

private:
    static WriteBuffer& of(void* data) { return *static_cast<WriteBuffer*>(data); }
    static sf_count_t get_filelen(void* data);
    static sf_count_t seek(sf_count_t offset, int whence, void* data);
    static sf_count_t read(void* buffer, sf_count_t count, void* data);
    static sf_count_t write(const void* buffer, sf_count_t count, void* data);
    static sf_count_t tell(void* data);

    bool write_through(const unsigned char* bytes, std::size_t count);
    void fail(int error);

    int fd_;
    std::unique_ptr<unsigned char[]> held_;  // kBufferBytes, filled up to used_
    bool no_buffer_ = false;                 // its memory could not be had
    std::size_t used_ = 0;
    sf_count_t position_ = 0;  // the file offset where the held bytes go
    int failed_errno_ = 0;
};

}  // namespace talvorn::dspfile
