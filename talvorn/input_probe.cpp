// The probe behind dsp_sc_add_input_ex and dsp_sc_add_input: opens a sound file, describes it
// and keeps it open as the context's next input.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "channel_mask.h"
#include "chunk_walk/form.h"
#include "dsp_context.h"
#include "header_walker.h"

namespace talvorn {

namespace {

// A file descriptor closed when it goes out of scope.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// libsndfile's error for broadcast information larger than its record.
constexpr int kBroadcastTooLargeError = 49;
constexpr size_t kCodingHistoryCapacity = sizeof(SF_BROADCAST_INFO::coding_history);

int big_endian_of(dspfile::SNDFILE_ref& file) {
    switch (file.info().format & SF_FORMAT_ENDMASK) {
        case SF_ENDIAN_FILE:
            return file.command(SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != 0 ? 1 : 0;
        case SF_ENDIAN_BIG:
            return 1;
        default:
            return 0;
    }
}

void read_umid(dspfile::SNDFILE_ref& file, UMID_CHUNK& umid) {
    std::memset(&umid, 0, sizeof umid);
    SF_CHUNK_INFO wanted{};
    std::memcpy(wanted.id, "umid", 4);
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* iterator = file.get_chunk_iterator(&wanted);
    if (!iterator) return;
    SF_CHUNK_INFO found{};
    if (sf_get_chunk_size(iterator, &found) != SF_ERR_NO_ERROR || found.datalen != sizeof umid.data) return;
    found.data = umid.data;
    if (sf_get_chunk_data(iterator, &found) != SF_ERR_NO_ERROR) std::memset(&umid, 0, sizeof umid);
}

// libsndfile answers the map query only when the size is exactly one int per channel.
int read_channel_mask(dspfile::SNDFILE_ref& file) {
    int channels = file.channels();
    if (channels <= 0) return -1;
    std::vector<int> map(static_cast<size_t>(channels), 0);
    int size = static_cast<int>(map.size() * sizeof(int));
    if (file.command(SFC_GET_CHANNEL_MAP_INFO, map.data(), size) != SF_TRUE) return -1;
    return channel_map_to_mask(map.data(), channels);
}

// Offset and length of the sample data from the container's header; frames x block_align from
// the start of the file when the container is not one the walker knows.
DataExtent sample_data_of(int fd, uint64_t file_size, const SF_INFO& info, int block_align) {
    ByteReader reader = [fd](uint64_t offset, void* buffer, size_t size) -> size_t {
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    };
    if (auto extent = find_sample_data(reader, file_size)) return *extent;
    uint64_t frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
    uint64_t align = block_align > 0 ? static_cast<uint64_t>(block_align) : 0;
    uint64_t length = align != 0 && frames > file_size / align ? file_size : frames * align;
    return {0, std::min(length, file_size)};
}

// Frames the header declares for plain samples, when the file ends before them. A 32-bit size of
// all ones marks a stream written without knowing its length, which the file's end decides.
sf_count_t declared_frames(const DataExtent& extent, const SF_INFO& info) {
    const uint64_t frame_bytes =
        static_cast<uint64_t>(plain_sample_bytes(info.format)) * static_cast<uint64_t>(std::max(info.channels, 0));
    if (frame_bytes == 0 || extent.stated <= extent.length || extent.stated == 0xFFFFFFFF) return 0;
    const uint64_t frames = extent.stated / frame_bytes;
    return frames > static_cast<uint64_t>(info.frames) && frames <= static_cast<uint64_t>(SF_COUNT_MAX)
               ? static_cast<sf_count_t>(frames)
               : 0;
}

}  // namespace

bool dsp_context::probe(const char* path_argument, int& channels, int& bits, int& block_align, int& samplerate,
                        int& is_float, int& big_endian, int& data_offset, uint32_t& data_length, int& has_bext,
                        int& major_type, SF_BROADCAST_INFO& bext, UMID_CHUNK& umid, int& channel_mask) {
    std::string path = path_argument ? path_argument : "";

    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        append_error("Error: Could not find the file: " + path + "\n");
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        append_error("Error: File does not appear to be a regular file: " + path + "\n");
        return false;
    }
    // A pipe or device is there, but is no sound file that can be read twice from its start.
    if (!S_ISREG(status.st_mode)) {
        append_error("Error: Not a regular file: " + path + "\n");
        return false;
    }

    // O_NONBLOCK: should the file have been swapped for a pipe since the check, opening must not hang.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat opened {};
    unsigned char header[16] = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::pread(fd.get(), header, sizeof header, 0) < 0) {
        append_error("Error: Could not read header from file: " + path + "\n");
        return false;
    }

    auto file = dspfile::SNDFILE_ref::open_read(path);
    if (!file->is_open()) {
        append_error("Error: Could not open the file: " + path + "\n" + file->strerror() + "\n");
        return false;
    }
    audio_format descriptor = file->make_audio_format();

    channels = file->channels();
    bits = descriptor.bits;
    block_align = (bits + 7) / 8 * channels;
    samplerate = file->samplerate();
    is_float = descriptor.is_float ? 1 : 0;
    big_endian = big_endian_of(*file);

    has_bext = file->command(SFC_GET_BROADCAST_INFO, &bext, sizeof bext) == SF_TRUE ? 1 : 0;
    // A coding history longer than the record is cut at the record's end while its size still
    // says the whole length; such a record is refused when written again, so say what fits.
    bool too_large = file->error() == kBroadcastTooLargeError;
    if (has_bext && bext.coding_history_size > kCodingHistoryCapacity) {
        bext.coding_history_size = kCodingHistoryCapacity;
        too_large = true;
    }
    if (too_large) {
        has_bext = 1;
        append_error("Error: Broadcast info in bext chunk is too large.  Coding history has been truncated to fit.\n");
    }

    major_type = (file->info().format & SF_FORMAT_TYPEMASK) >> 16;
    const auto form = chunk_walk::read_form(header);
    if (major_type == 2 && form && form->type_is("AIFC")) major_type = 9;

    read_umid(*file, umid);
    channel_mask = read_channel_mask(*file);
    // A read of the header that failed leaves libsndfile describing bytes it never read.
    if (file->error() == SF_ERR_SYSTEM) {
        append_error("Error: Could not read header from file: " + path + "\n" + file->strerror() + "\n");
        return false;
    }

    data_offset = 0;
    data_length = 0;
    file->rewind();
    auto extent = sample_data_of(fd.get(), static_cast<uint64_t>(opened.st_size), file->info(), block_align);
    data_offset = static_cast<int>(static_cast<uint32_t>(extent.offset));
    data_length = static_cast<uint32_t>(extent.length);

    default_descriptor = descriptor;
    default_sf_format = file->info().format;
    const sf_count_t declared = declared_frames(extent, file->info());
    inputs.push_back(input_file{path, std::move(descriptor), std::move(file), declared});
    return true;
}

}  // namespace talvorn
