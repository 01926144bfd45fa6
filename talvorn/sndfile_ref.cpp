#include "sndfile_ref.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace dsp::dspfile {

namespace {

constexpr std::size_t kNameMax = 255;  // bytes in one file name on the usual Linux file systems

std::string system_error_text(int error) { return std::string("System error : ") + std::strerror(error) + "."; }

// A name beside target that no other file has: created empty and exclusively, so that nothing
// else is ever overwritten by it. The file stays open in fd for writing.
bool reserve_temp_name(const std::filesystem::path& target, std::string& temp, int& fd_out, std::string& error) {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    auto folder = target.parent_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld-%u-%08x.part", static_cast<long>(getpid()), counter++, device());
        // The target's name is cut so that the temporary name stays within the file-name limit.
        std::string stem = target.filename().string();
        stem.resize(std::min(stem.size(), kNameMax - 1 - std::strlen(suffix)));
        auto candidate = folder / ("." + stem + suffix);
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_out = fd;
            temp = candidate.string();
            return true;
        }
        if (errno != EEXIST) {
            error = system_error_text(errno);
            return false;
        }
    }
    error = system_error_text(EEXIST);
    return false;
}

}  // namespace

// BW64 (ITU-R BS.2088) is RF64 under another name; libsndfile knows only the name RF64, so the
// file is read through callbacks that show "RF64" in place of "BW64".
struct SNDFILE_ref::renamed_source {
    int fd = -1;
    sf_count_t length = 0;
    sf_count_t position = 0;
    ~renamed_source() {
        if (fd >= 0) ::close(fd);
    }

    static renamed_source& of(void* data) { return *static_cast<renamed_source*>(data); }
    static sf_count_t get_filelen(void* data) { return of(data).length; }
    static sf_count_t seek(sf_count_t offset, int whence, void* data) {
        auto& s = of(data);
        sf_count_t base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? s.length : 0;
        if (offset < -base) return -1;
        s.position = base + offset;
        return s.position;
    }
    static sf_count_t read(void* buffer, sf_count_t count, void* data) {
        auto& s = of(data);
        if (count <= 0) return 0;
        ssize_t n = ::pread(s.fd, buffer, static_cast<size_t>(count), static_cast<off_t>(s.position));
        if (n <= 0) return 0;
        static const char rf64[4] = {'R', 'F', '6', '4'};
        for (sf_count_t i = s.position; i < 4 && i < s.position + n; ++i)
            static_cast<char*>(buffer)[i - s.position] = rf64[i];
        s.position += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* data) { return of(data).position; }
};

SNDFILE_ref::SNDFILE_ref() = default;
SNDFILE_ref::~SNDFILE_ref() { close(); }

std::shared_ptr<SNDFILE_ref> SNDFILE_ref::open_read(const std::string& path) {
    auto ref = std::make_shared<SNDFILE_ref>();
    ref->path_ = path;
    ref->sndfile = sf_open(path.c_str(), SFM_READ, &ref->info);
    if (!ref->sndfile) {
        ref->open_error_ = sf_strerror(nullptr);
        if (ref->open_bw64_as_rf64(path)) ref->open_error_.clear();
    }
    return ref;
}

bool SNDFILE_ref::open_bw64_as_rf64(const std::string& path) {
    auto source = std::make_unique<renamed_source>();
    source->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (source->fd < 0) return false;
    struct stat status {};
    char magic[4];
    if (::fstat(source->fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::pread(source->fd, magic, sizeof magic, 0) != 4 || std::memcmp(magic, "BW64", 4) != 0)
        return false;
    source->length = status.st_size;
    static SF_VIRTUAL_IO callbacks = {renamed_source::get_filelen, renamed_source::seek, renamed_source::read,
                                      renamed_source::write, renamed_source::tell};
    SF_INFO opened{};
    SNDFILE* file = sf_open_virtual(&callbacks, SFM_READ, &opened, source.get());
    if (!file) return false;
    sndfile = file;
    info = opened;
    renamed_ = std::move(source);
    return true;
}

std::shared_ptr<SNDFILE_ref> SNDFILE_ref::open_write(const std::string& path, int format, int channels,
                                                     int samplerate) {
    auto ref = std::make_shared<SNDFILE_ref>();
    ref->path_ = path;
    ref->info = SF_INFO{0, samplerate, channels, format, 0, 0};

    // Only a regular file (or nothing) at the target is replaced through a temporary file; a
    // device or pipe is written in place, as renaming over it would replace the node itself.
    std::error_code ec;
    std::filesystem::path target = path;
    auto status = std::filesystem::status(target, ec);
    bool exists = !ec && std::filesystem::exists(status);
    if (exists && !std::filesystem::is_regular_file(status)) {
        ref->sndfile = sf_open(path.c_str(), SFM_WRITE, &ref->info);
        if (!ref->sndfile) ref->open_error_ = sf_strerror(nullptr);
        return ref;
    }
    if (exists && std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
        // Replace the file the link names, not the link.
        auto resolved = std::filesystem::canonical(target, ec);
        if (!ec) target = resolved;
    }
    if (target.filename().empty()) {
        ref->open_error_ = system_error_text(EISDIR);
        return ref;
    }
    std::string temp;
    int fd = -1;
    if (!reserve_temp_name(target, temp, fd, ref->open_error_)) return ref;
    // A replaced file keeps its permissions.
    struct stat existing {};
    if (exists && ::stat(target.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
    // The new empty file is written through its descriptor: reopening it by name would truncate it,
    // and ext4 answers a truncated file by flushing all of it when it closes. Sound Designer 2
    // needs the name for its resource fork.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_SD2) {
        ::close(fd);
        ref->sndfile = sf_open(temp.c_str(), SFM_WRITE, &ref->info);
    } else {
        ref->sndfile = sf_open_fd(fd, SFM_WRITE, &ref->info, SF_TRUE);  // closes fd on failure too
    }
    if (!ref->sndfile) {
        ref->open_error_ = sf_strerror(nullptr);
        ::unlink(temp.c_str());
        return ref;
    }
    ref->temp_path_ = temp;
    ref->path_ = target.string();
    return ref;
}

bool SNDFILE_ref::close() {
    if (!sndfile) return true;
    bool ok = true;
    int result = sf_close(sndfile);
    sndfile = nullptr;
    renamed_.reset();
    if (result != 0) {
        ok = false;
        close_error_ = sf_error_number(result);
    } else if (write_fell_short_) {
        ok = false;
        close_error_ = "Not all samples could be written.";
    }
    if (!temp_path_.empty()) {
        if (ok && ::rename(temp_path_.c_str(), path_.c_str()) != 0) {
            ok = false;
            close_error_ = system_error_text(errno);
        }
        if (!ok) ::unlink(temp_path_.c_str());
        temp_path_.clear();
    }
    return ok;
}

bool SNDFILE_ref::rewind() { return sndfile && sf_seek(sndfile, 0, SEEK_SET) == 0; }

sf_count_t SNDFILE_ref::read_float(std::vector<float>& buffer) {
    return read_float(buffer.data(), static_cast<sf_count_t>(buffer.size()));
}
sf_count_t SNDFILE_ref::read_float(float* buffer, sf_count_t items) {
    return sndfile ? sf_read_float(sndfile, buffer, items) : 0;
}
sf_count_t SNDFILE_ref::readf_short(short* buffer, sf_count_t frames) {
    return sndfile ? sf_readf_short(sndfile, buffer, frames) : 0;
}
sf_count_t SNDFILE_ref::readf_int(int* buffer, sf_count_t frames) {
    return sndfile ? sf_readf_int(sndfile, buffer, frames) : 0;
}
sf_count_t SNDFILE_ref::readf_float(float* buffer, sf_count_t frames) {
    return sndfile ? sf_readf_float(sndfile, buffer, frames) : 0;
}
sf_count_t SNDFILE_ref::readf_double(double* buffer, sf_count_t frames) {
    return sndfile ? sf_readf_double(sndfile, buffer, frames) : 0;
}
sf_count_t SNDFILE_ref::read_raw(void* buffer, sf_count_t bytes) {
    return sndfile ? sf_read_raw(sndfile, buffer, bytes) : 0;
}

sf_count_t SNDFILE_ref::note_write(sf_count_t asked, sf_count_t done) {
    if (done < asked) write_fell_short_ = true;
    return done;
}

sf_count_t SNDFILE_ref::write_float(const float* buffer, sf_count_t items) {
    return note_write(items, sndfile ? sf_write_float(sndfile, buffer, items) : 0);
}
sf_count_t SNDFILE_ref::writef_short(const short* buffer, sf_count_t frames) {
    return note_write(frames, sndfile ? sf_writef_short(sndfile, buffer, frames) : 0);
}
sf_count_t SNDFILE_ref::writef_int(const int* buffer, sf_count_t frames) {
    return note_write(frames, sndfile ? sf_writef_int(sndfile, buffer, frames) : 0);
}
sf_count_t SNDFILE_ref::writef_float(const float* buffer, sf_count_t frames) {
    return note_write(frames, sndfile ? sf_writef_float(sndfile, buffer, frames) : 0);
}
sf_count_t SNDFILE_ref::writef_double(const double* buffer, sf_count_t frames) {
    return note_write(frames, sndfile ? sf_writef_double(sndfile, buffer, frames) : 0);
}
sf_count_t SNDFILE_ref::write_raw(const void* buffer, sf_count_t bytes) {
    return note_write(bytes, sndfile ? sf_write_raw(sndfile, buffer, bytes) : 0);
}

int SNDFILE_ref::command(int cmd, void* data, int datasize) { return sf_command(sndfile, cmd, data, datasize); }

int SNDFILE_ref::set_string(int str_type, const char* text) {
    return sndfile ? sf_set_string(sndfile, str_type, text) : SF_ERR_UNRECOGNISED_FORMAT;
}

int SNDFILE_ref::set_chunk(const SF_CHUNK_INFO* chunk_info) {
    return sndfile ? sf_set_chunk(sndfile, chunk_info) : SF_ERR_UNRECOGNISED_FORMAT;
}

std::string SNDFILE_ref::strerror() const {
    if (sndfile) return sf_strerror(sndfile);
    if (!open_error_.empty()) return open_error_;
    return sf_strerror(nullptr);
}

int SNDFILE_ref::error() const { return sf_error(sndfile); }

audio_format SNDFILE_ref::make_audio_format() const {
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

int channels(const SNDFILE_handle& file) { return file ? file->channels() : 0; }
int samplerate(const SNDFILE_handle& file) { return file ? file->samplerate() : 0; }

audio_format make_audio_format(const SNDFILE_handle& file) {
    return file ? file->make_audio_format() : audio_format{};
}

int format_check(int format, int channels, int samplerate) {
    SF_INFO info{0, samplerate, channels, format, 0, 0};
    return sf_format_check(&info);
}

}  // namespace dsp::dspfile
