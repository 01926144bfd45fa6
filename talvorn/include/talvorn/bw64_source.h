// BW64 (ITU-R BS.2088) is RF64 under another name, and libsndfile knows only the name RF64: a BW64
// file is read through these callbacks, which show "RF64" in place of "BW64". Header-only, so that
// the program reads a BW64 file's shape the way talvorn reads the file itself.
#pragma once

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>

namespace talvorn {

class Bw64Source {
public:
    Bw64Source() = default;
    ~Bw64Source() {
        if (fd_ >= 0) ::close(fd_);
    }
    Bw64Source(const Bw64Source&) = delete;
    Bw64Source& operator=(const Bw64Source&) = delete;

    // libsndfile's reading of the file at path when it is a regular file of the form "BW64"; nullptr
    // otherwise. The source outlives the SNDFILE, which reads through it.
    SNDFILE* open(const char* path, SF_INFO& info) {
        if (fd_ >= 0) return nullptr;
        fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) return nullptr;
        struct stat status {};
        char form[4] = {};
        if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) ||
            ::pread(fd_, form, sizeof form, 0) != static_cast<ssize_t>(sizeof form) ||
            std::memcmp(form, "BW64", sizeof form) != 0)
            return nullptr;
        length_ = status.st_size;
        static SF_VIRTUAL_IO callbacks = {file_length, seek, read, write, tell};
        return sf_open_virtual(&callbacks, SFM_READ, &info, this);
    }

private:
    static Bw64Source& of(void* data) { return *static_cast<Bw64Source*>(data); }
    static sf_count_t file_length(void* data) { return of(data).length_; }
    static sf_count_t seek(sf_count_t offset, int whence, void* data) {
        Bw64Source& s = of(data);
        const sf_count_t base = whence == SEEK_CUR ? s.position_ : whence == SEEK_END ? s.length_ : 0;
        if (offset < -base) return -1;
        s.position_ = base + offset;
        return s.position_;
    }
    static sf_count_t read(void* buffer, sf_count_t count, void* data) {
        Bw64Source& s = of(data);
        if (count <= 0) return 0;
        const ssize_t n = ::pread(s.fd_, buffer, static_cast<size_t>(count), static_cast<off_t>(s.position_));
        if (n <= 0) return 0;
        static const char kRf64[4] = {'R', 'F', '6', '4'};
        for (sf_count_t i = s.position_; i < 4 && i < s.position_ + n; ++i)
            static_cast<char*>(buffer)[i - s.position_] = kRf64[i];
        s.position_ += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* data) { return of(data).position_; }

    int fd_ = -1;
    sf_count_t length_ = 0;
    sf_count_t position_ = 0;
};

}  // namespace talvorn
