// One sound file opened through libsndfile, always held through a shared_ptr; the file is closed
// when the last holder lets go. Every libsndfile call on an open file goes through this type.
//
// A file opened for writing is a member of its job's output set (output_commit::OutputSet, which
// the operation's OutputJob holds): it is written under its hidden temporary name beside the target,
// so an existing file at the target (possibly one of the inputs) is never truncated, and it stays
// there until the job has read it back (check_written) and commits the whole set. Every write that
// falls short is remembered; close() then fails. Callers that must report a failing close call
// close() themselves: the destructor closes too, but can only discard a failure.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio_format.h"
#include "lossless_check.h"
#include "output_commit/writeback.h"

namespace output_commit {
class OutputSet;
}

namespace talvorn {
class Bw64Source;
}

namespace talvorn::dspfile {

class WriteBuffer;

class SNDFILE_ref {
public:
    SNDFILE_ref();
    ~SNDFILE_ref();
    SNDFILE_ref(const SNDFILE_ref&) = delete;
    SNDFILE_ref& operator=(const SNDFILE_ref&) = delete;

    // sf_open(path, SFM_READ) with an all-zero SF_INFO. Never null; is_open() tells whether
    // libsndfile accepted the file, strerror() why not. A BW64 file, which libsndfile does not
    // know by that name, is read as the RF64 file it is laid out as.
    static std::shared_ptr<SNDFILE_ref> open_read(const std::string& path);
    // Opens member `member` of a job's set for writing through its temporary file, with frames 0,
    // the sample rate, the channel count and the format code. Never null; is_open() tells whether
    // it worked. close() only closes it: the job reads it back (check_written) and commits the set.
    static std::shared_ptr<SNDFILE_ref> open_write_member(output_commit::OutputSet& set, std::size_t member, int format,
                                                          int channels, int samplerate);
    // A holder that opened nothing, because the output was refused before any open: strerror()
    // gives why.
    static std::shared_ptr<SNDFILE_ref> refused(const std::string& why);

    bool is_open() const { return sndfile_ != nullptr; }
    // Closes the file. For a written file, true only when libsndfile closed it cleanly, no write
    // fell short and every byte reached the temporary file; close_error() then says why not.
    // Closing a file that is not open returns true.
    bool close();
    const std::string& close_error() const { return close_error_; }
    // The path the file was opened with (the target's path for a written file).
    const std::string& path() const { return path_; }
    // Frames handed to libsndfile and accepted by it.
    sf_count_t frames_written() const;
    // After a clean close of a written file: reads the finished file back with libsndfile and
    // checks that it holds what was written (format, channels, rate, frames, the size of the sample
    // data where the container says it, and for a lossless codec the decoded samples themselves).
    // False with error telling what differs.
    bool check_written(std::string& error) const;

    // Frames of an input not read yet (from the frames it held when opened).
    sf_count_t frames_left() const;
    // True when the last read came short without an error although the file held more frames when
    // it was opened: it shrank while being read. Never for an MPEG stream whose length libsndfile
    // could only estimate.
    bool ended_early() const;
    // Why the last read stopped: libsndfile's text, or that the file ended early.
    std::string read_error_text() const;

    bool rewind();
    // sf_read_float for as many samples as the buffer holds; returns the samples read.
    sf_count_t read_float(std::vector<float>& buffer);
    sf_count_t read_float(float* buffer, sf_count_t items);
    sf_count_t readf_short(short* buffer, sf_count_t frames);
    sf_count_t readf_int(int* buffer, sf_count_t frames);
    sf_count_t readf_float(float* buffer, sf_count_t frames);
    sf_count_t readf_double(double* buffer, sf_count_t frames);
    sf_count_t read_raw(void* buffer, sf_count_t bytes);

    // Writes; a count below the one asked for marks the file as incomplete (close() then fails).
    // Floats for a lossless codec are handed to libsndfile as the ints the codec stores.
    sf_count_t write_float(const float* buffer, sf_count_t items);
    sf_count_t writef_short(const short* buffer, sf_count_t frames);
    sf_count_t writef_int(const int* buffer, sf_count_t frames);
    sf_count_t writef_float(const float* buffer, sf_count_t frames);
    sf_count_t writef_double(const double* buffer, sf_count_t frames);
    sf_count_t write_raw(const void* buffer, sf_count_t bytes);
    bool write_fell_short() const { return write_fell_short_; }
    // Marks a written file as incomplete because its job stopped early: close() then fails and
    // discards it like a file whose write fell short.
    void mark_incomplete() { write_fell_short_ = true; }

    int command(int cmd, void* data, int datasize);
    int set_string(int str_type, const char* text);
    int set_chunk(const SF_CHUNK_INFO* chunk_info);
    // sf_get_string: the file's text of that type, or null (also when the file is not open).
    const char* get_string(int str_type) const;
    // sf_get_chunk_iterator over the chunks with chunk_info's id; null when there is none.
    SF_CHUNK_ITERATOR* get_chunk_iterator(const SF_CHUNK_INFO* chunk_info) const;
    // libsndfile's text for this file, or, when it is not open, why its open failed.
    std::string strerror() const;
    int error() const;

    // The SF_INFO libsndfile filled at open time, or the one a written file was opened with; a
    // closed file keeps it.
    const SF_INFO& info() const { return info_; }
    int channels() const { return info_.channels; }
    int samplerate() const { return info_.samplerate; }
    audio_format make_audio_format() const;

private:
    sf_count_t note_write(sf_count_t asked, sf_count_t done, sf_count_t& total);  // returns done
    template <typename Sample>
    sf_count_t write_as_ints(const Sample* buffer, sf_count_t items);  // returns the items written
    bool sample_data_agrees(sf_count_t written, int width, std::string& error) const;
    bool decodes_as_written(std::string& error) const;
    bool open_bw64_as_rf64(const std::string& path);
    void open_fd(int fd);  // sf_open_fd for writing; takes fd in every case

    SNDFILE* sndfile_ = nullptr;  // null when the open failed or after closing
    SF_INFO info_{};

    std::unique_ptr<Bw64Source> renamed_;        // a BW64 file's; outlives sndfile, which reads through it
    std::unique_ptr<WriteBuffer> write_buffer_;  // outlives sndfile, which writes through it
    output_commit::Writeback writeback_;         // starts the buffer's finished bytes on their way to disk

    std::string path_;
    std::string written_path_;  // where a written file's bytes go until its set is committed
    std::string open_error_;    // why the open failed, kept as libsndfile said it then
    std::string close_error_;
    bool write_fell_short_ = false;
    sf_count_t frames_written_ = 0;     // by the frame calls
    sf_count_t items_written_ = 0;      // by the sample calls
    sf_count_t raw_bytes_written_ = 0;  // by write_raw
    int lossless_bits_ = 0;             // depth of a lossless codec being written, else 0
    SampleDigest handed_;               // what was handed to that codec
    std::vector<int> converted_;        // floats turned into the codec's ints
};

using SndfileHandle = std::shared_ptr<SNDFILE_ref>;

// The channel and sample-rate fields of a holder, 0 when it holds nothing.
int channels(const SndfileHandle& file);
int samplerate(const SndfileHandle& file);
// The file's audio_format (a closed file keeps its own); a default one for an empty holder.
audio_format make_audio_format(const SndfileHandle& file);
// The audio_format an SF_INFO describes: frames the low 32 bits of its 64-bit count.
audio_format make_audio_format(const SF_INFO& info);

// sf_format_check for frames 0, that rate, that channel count and that format: non-zero when
// libsndfile can write the combination.
int format_check(int format, int channels, int samplerate);

}  // namespace talvorn::dspfile
