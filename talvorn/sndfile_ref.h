// One sound file opened through libsndfile, always held through a shared_ptr; the file is closed
// when the last holder lets go. Every libsndfile call on an open file goes through this type.
//
// A file opened for writing is written under a hidden temporary name in the target's folder and
// renamed over the target only by a clean close(), so an existing file at the target (possibly one
// of the inputs) is never truncated and a failed job never leaves a half-written file under the
// target's name. Every write that falls short is remembered; close() then fails and discards the
// temporary file. Callers that must report a failing close call close() themselves: the
// destructor closes too, but can only discard a failure.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio_format.h"

namespace dsp::dspfile {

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
    // Opens path for writing (through a temporary file, see above) with frames 0, the sample rate,
    // the channel count and the format code. Never null; is_open() tells whether it worked.
    static std::shared_ptr<SNDFILE_ref> open_write(const std::string& path, int format, int channels,
                                                   int samplerate);

    bool is_open() const { return sndfile != nullptr; }
    // Closes the file. For a written file, true only when libsndfile closed it cleanly, no write
    // fell short and the file now stands complete under its name; close_error() then says why not.
    // Closing a file that is not open returns true.
    bool close();
    const std::string& close_error() const { return close_error_; }
    // The path the file was opened with (the target's path for a written file).
    const std::string& path() const { return path_; }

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
    // libsndfile's text for this file, or, when it is not open, why its open failed.
    std::string strerror() const;
    int error() const;

    int channels() const { return info.channels; }
    int samplerate() const { return info.samplerate; }
    audio_format make_audio_format() const;

    SNDFILE* sndfile = nullptr;
    SF_INFO info{};

    struct renamed_source;   // a file read with its first four bytes replaced

private:
    sf_count_t note_write(sf_count_t asked, sf_count_t done);  // returns done
    bool open_bw64_as_rf64(const std::string& path);

    std::unique_ptr<renamed_source> renamed_;   // outlives sndfile, which reads through it

    std::string path_;
    std::string temp_path_;     // non-empty while a written file sits under its temporary name
    std::string open_error_;    // why the open failed, kept as libsndfile said it then
    std::string close_error_;
    bool write_fell_short_ = false;
};

using SNDFILE_handle = std::shared_ptr<SNDFILE_ref>;

// The channel and sample-rate fields of a holder, 0 when it holds nothing.
int channels(const SNDFILE_handle& file);
int samplerate(const SNDFILE_handle& file);
// The file's audio_format (a closed file keeps its own); a default one for an empty holder.
audio_format make_audio_format(const SNDFILE_handle& file);

// sf_format_check for frames 0, that rate, that channel count and that format: non-zero when
// libsndfile can write the combination.
int format_check(int format, int channels, int samplerate);

}  // namespace dsp::dspfile
