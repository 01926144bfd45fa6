#include "sndfile_ref.h"

#include "talvorn/bw64_source.h"
#include "header_walker.h"
#include "output_commit/output_set.h"
#include "write_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace talvorn::dspfile {

namespace {

// An MPEG stream without a length header (no Xing or VBRI frame) has only an estimated length when
// libsndfile opens it, from its size and first frame's bit rate; its decode ends where the stream
// does, which may be short of the estimate.
bool length_is_estimate(const SF_INFO& info) {
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG || encoding == SF_FORMAT_MPEG_LAYER_I ||
           encoding == SF_FORMAT_MPEG_LAYER_II || encoding == SF_FORMAT_MPEG_LAYER_III;
}

std::string system_error_text(const std::string& text) { return "System error : " + text + "."; }

// The container and encoding, without the byte-order flag (libsndfile reports it on reading).
int kind_of(int format) { return format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK); }

}  // namespace

SNDFILE_ref::SNDFILE_ref() = default;
SNDFILE_ref::~SNDFILE_ref() { close(); }

std::shared_ptr<SNDFILE_ref> SNDFILE_ref::open_read(const std::string& path) {
    auto ref = std::make_shared<SNDFILE_ref>();
    ref->path_ = path;
    ref->sndfile_ = sf_open(path.c_str(), SFM_READ, &ref->info_);
    if (!ref->sndfile_) {
        ref->open_error_ = sf_strerror(nullptr);
        if (ref->open_bw64_as_rf64(path)) ref->open_error_.clear();
    }
    // libsndfile goes on after a failed read of the header and describes what it did not read.
    if (ref->sndfile_ && sf_error(ref->sndfile_) == SF_ERR_SYSTEM) {
        ref->open_error_ = sf_strerror(ref->sndfile_);
        sf_close(ref->sndfile_);
        ref->sndfile_ = nullptr;
        ref->renamed_.reset();
        ref->info_ = SF_INFO{};
    }
    return ref;
}

bool SNDFILE_ref::open_bw64_as_rf64(const std::string& path) {
    auto source = std::make_unique<Bw64Source>();
    SF_INFO opened{};
    SNDFILE* file = source->open(path.c_str(), opened);
    if (!file) return false;
    sndfile_ = file;
    info_ = opened;
    renamed_ = std::move(source);
    return true;
}

std::shared_ptr<SNDFILE_ref> SNDFILE_ref::open_write_member(output_commit::OutputSet& set, std::size_t member,
                                                            int format, int channels, int samplerate) {
    auto ref = std::make_shared<SNDFILE_ref>();
    ref->path_ = set.target(member);
    ref->info_ = SF_INFO{0, samplerate, channels, format, 0, 0};
    ref->written_path_ = set.temporary_path(member);
    ref->open_fd(set.take_fd(member));
    return ref;
}

std::shared_ptr<SNDFILE_ref> SNDFILE_ref::refused(const std::string& why) {
    auto ref = std::make_shared<SNDFILE_ref>();
    ref->open_error_ = why;
    return ref;
}

void SNDFILE_ref::open_fd(int fd) {
    // The new empty file is written through its descriptor: reopening it by name would truncate it,
    // and ext4 answers a truncated file by flushing all of it when it closes. libsndfile writes it
    // through a buffer that gathers its small pieces into large writes.
    if (fd < 0) {
        open_error_ = system_error_text(std::strerror(EBADF));
        return;
    }
    try {
        write_buffer_ = std::make_unique<WriteBuffer>(fd);  // takes fd
    } catch (...) {
        ::close(fd);
        throw;
    }
    sndfile_ = sf_open_virtual(WriteBuffer::callbacks(), SFM_WRITE, &info_, write_buffer_.get());
    if (!sndfile_) {
        open_error_ = sf_strerror(nullptr);
        write_buffer_.reset();
        return;
    }
    lossless_bits_ = lossless_bits(info_.format);
    handed_ = SampleDigest(lossless_bits_);
    writeback_ = output_commit::Writeback(fd);
}

bool SNDFILE_ref::close() {
    if (!sndfile_) return true;
    writeback_ = {};
    bool ok = true;
    int result = sf_close(sndfile_);
    const int close_errno = errno;
    sndfile_ = nullptr;
    renamed_.reset();
    // What the buffer still holds goes to the file, and the descriptor is closed.
    const bool buffer_written = !write_buffer_ || write_buffer_->finish();
    if (result != 0) {
        ok = false;
        // libsndfile passes a failed close() on as -1, which is no error number of its own (and
        // sf_error_number would print a complaint about it).
        close_error_ = result > 0 ? sf_error_number(result) : system_error_text(std::strerror(close_errno));
    } else if (!buffer_written) {
        ok = false;
        close_error_ = write_buffer_->error_text();
    } else if (write_fell_short_) {
        ok = false;
        close_error_ = "Not all samples could be written.";
    }
    write_buffer_.reset();
    return ok;
}

sf_count_t SNDFILE_ref::frames_written() const {
    sf_count_t frames = frames_written_;
    if (info_.channels > 0) {
        frames += items_written_ / info_.channels;
        const int width = plain_sample_bytes(info_.format);
        if (width > 0) frames += raw_bytes_written_ / (static_cast<sf_count_t>(width) * info_.channels);
    }
    return frames;
}

namespace {

// Frames a finished file may hold beyond those written: ADPCM, GSM and the like round up to their
// block, PAF packs 24-bit samples in blocks of 10 frames, and an AIFF chunk may count the pad byte
// of odd-sized 8-bit data as one frame more. Plain samples and lossless codecs hold what was written.
sf_count_t frames_rounding(int format, sf_count_t written, int channels) {
    const int width = plain_sample_bytes(format);
    if (width == 0) return lossless_bits(format) > 0 ? 0 : SF_COUNT_MAX - written;
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_PAF && (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24) return 9;
    const bool odd =
        (static_cast<uint64_t>(written) * static_cast<uint64_t>(channels) * static_cast<uint64_t>(width)) % 2 == 1;
    return odd && (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF ? 1 : 0;
}

}  // namespace

bool SNDFILE_ref::check_written(std::string& error) const {
    if (written_path_.empty()) return true;
    SF_INFO back{};
    if ((info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW)
        back = SF_INFO{0, info_.samplerate, info_.channels, info_.format, 0, 0};
    SNDFILE* file = sf_open(written_path_.c_str(), SFM_READ, &back);
    if (!file) {
        error = std::string("The written file cannot be read back: ") + sf_strerror(nullptr);
        return false;
    }
    const int opened_error = sf_error(file);
    sf_close(file);
    const sf_count_t written = frames_written();
    if (opened_error != SF_ERR_NO_ERROR) {
        error = std::string("The written file cannot be read back: ") + sf_error_number(opened_error);
        return false;
    }
    if (kind_of(back.format) != kind_of(info_.format) || back.channels != info_.channels ||
        back.samplerate != info_.samplerate) {
        error = "The written file's header does not describe what was written.";
        return false;
    }
    const int width = plain_sample_bytes(info_.format);
    if (width > 0 && !sample_data_agrees(written, width, error)) return false;
    // Codecs that work in blocks may round the length up; no file may hold fewer frames than written.
    const sf_count_t extra = frames_rounding(info_.format, written, info_.channels);
    if (back.frames < written || back.frames - written > extra) {
        error = "The written file's header gives " + std::to_string(back.frames) + " frames of the " +
                std::to_string(written) + " written.";
        return false;
    }
    return lossless_bits_ == 0 || decodes_as_written(error);
}

// Where the container states the size of its sample data and of the whole file, they must be
// those of what was written, and the file must hold all of it.
bool SNDFILE_ref::sample_data_agrees(sf_count_t written, int width, std::string& error) const {
    int fd = ::open(written_path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0) ::close(fd);
        error = system_error_text(std::strerror(errno));
        return false;
    }
    ByteReader reader = [fd](uint64_t offset, void* buffer, size_t size) -> size_t {
        ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        return n > 0 ? static_cast<size_t>(n) : 0;
    };
    const uint64_t file_size = static_cast<uint64_t>(status.st_size);
    const auto extent = find_sample_data(reader, file_size);
    const bool whole_agrees = whole_size_agrees(reader, file_size);
    ::close(fd);
    if (!extent) return true;
    const uint64_t expected =
        static_cast<uint64_t>(written) * static_cast<uint64_t>(info_.channels) * static_cast<uint64_t>(width);
    // IFF chunks (AIFF) may count the pad byte that keeps an odd-sized chunk at an even length.
    const bool padded = expected % 2 == 1 && (info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
    if (extent->length != extent->stated) {
        error = "The written file ends " + std::to_string(extent->stated - extent->length) +
                " bytes short of the sample data its header gives.";
        return false;
    }
    if (extent->stated != expected && !(padded && extent->stated == expected + 1)) {
        error = "The written file's header gives " + std::to_string(extent->stated) + " bytes of sample data of the " +
                std::to_string(expected) + " written.";
        return false;
    }
    if (!whole_agrees) {
        error = "The written file's header gives a size other than the file's.";
        return false;
    }
    return true;
}

// Decodes the whole finished file and compares its samples with those handed to the codec.
bool SNDFILE_ref::decodes_as_written(std::string& error) const {
    SF_INFO back{};
    SNDFILE* file = sf_open(written_path_.c_str(), SFM_READ, &back);
    if (!file) {
        error = std::string("The written file cannot be read back: ") + sf_strerror(nullptr);
        return false;
    }
    SampleDigest decoded(lossless_bits_);
    const sf_count_t block = std::max(1, 65536 / std::max(back.channels, 1)) * static_cast<sf_count_t>(back.channels);
    std::vector<int> samples(static_cast<size_t>(block));
    sf_count_t got;
    while ((got = sf_read_int(file, samples.data(), block)) > 0) decoded.add(samples.data(), static_cast<size_t>(got));
    const int decode_error = sf_error(file);
    sf_close(file);
    if (decode_error != SF_ERR_NO_ERROR) {
        error = std::string("The written file cannot be decoded: ") + sf_error_number(decode_error);
        return false;
    }
    if (decoded == handed_) return true;
    error = decoded.samples() != handed_.samples()
                ? "The written file decodes to " + std::to_string(decoded.samples()) + " samples of the " +
                      std::to_string(handed_.samples()) + " written."
                : "The written file does not decode to the samples written: its lossless encoder changed them.";
    return false;
}

bool SNDFILE_ref::rewind() { return sndfile_ && sf_seek(sndfile_, 0, SEEK_SET) == 0; }

sf_count_t SNDFILE_ref::read_float(std::vector<float>& buffer) {
    return read_float(buffer.data(), static_cast<sf_count_t>(buffer.size()));
}
sf_count_t SNDFILE_ref::read_float(float* buffer, sf_count_t items) {
    return sndfile_ ? sf_read_float(sndfile_, buffer, items) : 0;
}
sf_count_t SNDFILE_ref::readf_short(short* buffer, sf_count_t frames) {
    return sndfile_ ? sf_readf_short(sndfile_, buffer, frames) : 0;
}
sf_count_t SNDFILE_ref::readf_int(int* buffer, sf_count_t frames) {
    return sndfile_ ? sf_readf_int(sndfile_, buffer, frames) : 0;
}
sf_count_t SNDFILE_ref::readf_float(float* buffer, sf_count_t frames) {
    return sndfile_ ? sf_readf_float(sndfile_, buffer, frames) : 0;
}
sf_count_t SNDFILE_ref::readf_double(double* buffer, sf_count_t frames) {
    return sndfile_ ? sf_readf_double(sndfile_, buffer, frames) : 0;
}
sf_count_t SNDFILE_ref::read_raw(void* buffer, sf_count_t bytes) {
    return sndfile_ ? sf_read_raw(sndfile_, buffer, bytes) : 0;
}

sf_count_t SNDFILE_ref::note_write(sf_count_t asked, sf_count_t done, sf_count_t& total) {
    // What libsndfile gave the buffer during the call reaches the file before the call returns,
    // so a write that fails comes short in the call that made it, as without the buffer.
    if (write_buffer_ && !write_buffer_->flush()) done = 0;
    if (done < asked) write_fell_short_ = true;
    if (done > 0) {
        total += done;
        writeback_.written();
    }
    return done;
}

template <typename Sample>
sf_count_t SNDFILE_ref::write_as_ints(const Sample* buffer, sf_count_t items) {
    if (!sndfile_ || info_.channels <= 0) return 0;
    const sf_count_t piece = std::max(1, 65536 / info_.channels) * static_cast<sf_count_t>(info_.channels);
    sf_count_t done = 0;
    while (done < items) {
        const sf_count_t n = std::min(piece, items - done);
        converted_.resize(static_cast<size_t>(n));
        to_lossless_ints(buffer + done, converted_.data(), static_cast<size_t>(n), info_.format);
        handed_.add(converted_.data(), static_cast<size_t>(n));
        const sf_count_t put = sf_write_int(sndfile_, converted_.data(), n);
        if (put > 0) done += put;
        if (put < n) break;
    }
    return done;
}

sf_count_t SNDFILE_ref::write_float(const float* buffer, sf_count_t items) {
    if (lossless_bits_ > 0) return note_write(items, write_as_ints(buffer, items), items_written_);
    return note_write(items, sndfile_ ? sf_write_float(sndfile_, buffer, items) : 0, items_written_);
}
sf_count_t SNDFILE_ref::writef_short(const short* buffer, sf_count_t frames) {
    if (lossless_bits_ > 0) handed_.add(buffer, static_cast<size_t>(frames * info_.channels));
    return note_write(frames, sndfile_ ? sf_writef_short(sndfile_, buffer, frames) : 0, frames_written_);
}
sf_count_t SNDFILE_ref::writef_int(const int* buffer, sf_count_t frames) {
    if (lossless_bits_ > 0) handed_.add(buffer, static_cast<size_t>(frames * info_.channels));
    return note_write(frames, sndfile_ ? sf_writef_int(sndfile_, buffer, frames) : 0, frames_written_);
}
sf_count_t SNDFILE_ref::writef_float(const float* buffer, sf_count_t frames) {
    if (lossless_bits_ > 0)
        return note_write(frames, write_as_ints(buffer, frames * info_.channels) / info_.channels, frames_written_);
    return note_write(frames, sndfile_ ? sf_writef_float(sndfile_, buffer, frames) : 0, frames_written_);
}
sf_count_t SNDFILE_ref::writef_double(const double* buffer, sf_count_t frames) {
    if (lossless_bits_ > 0)
        return note_write(frames, write_as_ints(buffer, frames * info_.channels) / info_.channels, frames_written_);
    return note_write(frames, sndfile_ ? sf_writef_double(sndfile_, buffer, frames) : 0, frames_written_);
}
sf_count_t SNDFILE_ref::write_raw(const void* buffer, sf_count_t bytes) {
    // Raw bytes are never a codec's samples; a file written so cannot be compared after decoding.
    lossless_bits_ = 0;
    return note_write(bytes, sndfile_ ? sf_write_raw(sndfile_, buffer, bytes) : 0, raw_bytes_written_);
}

int SNDFILE_ref::command(int cmd, void* data, int datasize) { return sf_command(sndfile_, cmd, data, datasize); }

int SNDFILE_ref::set_string(int str_type, const char* text) {
    return sndfile_ ? sf_set_string(sndfile_, str_type, text) : SF_ERR_UNRECOGNISED_FORMAT;
}

int SNDFILE_ref::set_chunk(const SF_CHUNK_INFO* chunk_info) {
    return sndfile_ ? sf_set_chunk(sndfile_, chunk_info) : SF_ERR_UNRECOGNISED_FORMAT;
}

std::string SNDFILE_ref::strerror() const {
    // libsndfile knows only that a buffered write came short; the buffer knows why.
    if (sndfile_ && write_buffer_ && write_buffer_->failed()) return write_buffer_->error_text();
    if (sndfile_) return sf_strerror(sndfile_);
    if (!open_error_.empty()) return open_error_;
    return sf_strerror(nullptr);
}

int SNDFILE_ref::error() const { return sf_error(sndfile_); }

const char* SNDFILE_ref::get_string(int str_type) const {
    return sndfile_ ? sf_get_string(sndfile_, str_type) : nullptr;
}

SF_CHUNK_ITERATOR* SNDFILE_ref::get_chunk_iterator(const SF_CHUNK_INFO* chunk_info) const {
    return sndfile_ ? sf_get_chunk_iterator(sndfile_, chunk_info) : nullptr;
}

sf_count_t SNDFILE_ref::frames_left() const {
    if (!sndfile_ || info_.frames <= 0) return 0;
    const sf_count_t position = sf_seek(sndfile_, 0, SEEK_CUR);
    return position >= 0 && position < info_.frames ? info_.frames - position : (position < 0 ? info_.frames : 0);
}

bool SNDFILE_ref::ended_early() const {
    if (!sndfile_ || info_.frames <= 0 || info_.frames == SF_COUNT_MAX || length_is_estimate(info_)) return false;
    const sf_count_t position = sf_seek(sndfile_, 0, SEEK_CUR);
    return position >= 0 && position < info_.frames;
}

std::string SNDFILE_ref::read_error_text() const {
    if (sndfile_ && error() != SF_ERR_NO_ERROR) return strerror();
    if (ended_early())
        return "The file ended after " + std::to_string(sf_seek(sndfile_, 0, SEEK_CUR)) + " of its " +
               std::to_string(info_.frames) + " frames.";
    return strerror();
}

audio_format SNDFILE_ref::make_audio_format() const { return dspfile::make_audio_format(info_); }

audio_format make_audio_format(const SF_INFO& info) {
    audio_format format;
    format.frames = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(info.frames)));
    format.samplerate = info.samplerate;
    format.channels = info.channels;
    auto kind = sample_kind_of(info.format);
    format.bits = kind.bits;
    format.is_float = kind.is_float;
    format.interleaved = true;
    format.rebuild_layout();
    return format;
}

int channels(const SndfileHandle& file) { return file ? file->channels() : 0; }
int samplerate(const SndfileHandle& file) { return file ? file->samplerate() : 0; }

audio_format make_audio_format(const SndfileHandle& file) { return file ? file->make_audio_format() : audio_format{}; }

int format_check(int format, int channels, int samplerate) {
    SF_INFO info{0, samplerate, channels, format, 0, 0};
    return sf_format_check(&info);
}

}  // namespace talvorn::dspfile
