// Benchmark helper.
//   add-adm FILE           appends a chna chunk (one track per channel) and an axml document to a
//                          WAV file whose data chunk comes last, and fixes the RIFF size.
//   check MASTER WAV OUT   checks OUT sample by sample against the WAV file's channels over the
//                          master's first channels, and its chna and axml bytes against the master's.
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Appends the low n bytes of v, least significant first, and drops any higher bits: v = 0x1234
// with n = 2 appends 0x34 then 0x12.
void put_le(std::string& out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Builds one RIFF chunk: the four id bytes, the body length as 32 little-endian bits (without the
// pad), the body, and a NUL pad when the length is odd, so whatever follows starts on an even
// offset.
std::string chunk(const char* id, const std::string& body) {
    std::string out(id, 4);
    put_le(out, body.size(), 4);
    out += body;
    if (body.size() & 1) out.push_back('\0');
    return out;
}

// Opens the file through libsndfile only to learn its channel count, builds both chunk bodies in
// memory, then appends them to the file and rewrites the RIFF size in place.
int add_adm(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // The comma operator prints the libsndfile message and then returns 1.
    if (!f) return std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr)), 1;
    sf_close(f);
    const auto channels = static_cast<unsigned>(info.channels);
    std::string chna;
    // num_tracks and num_uids are both the channel count, one UID per track.
    put_le(chna, channels, 2);
    put_le(chna, channels, 2);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ebuCoreMain><coreMetadata><format><audioFormatExtended>\n";
    for (unsigned c = 1; c <= channels; ++c) {
        // Each buffer holds the formatted text plus snprintf's NUL ("ATU_" + 8 hex = 12, "AT_" + 8
        // + "_01" = 14, "AP_" + 8 = 11). Only the text is appended, so each record is 2 + 12 + 14
        // + 11 + 1 pad = 40 bytes.
        char uid[13], track[15], pack[12];
        std::snprintf(uid, sizeof uid, "ATU_%08X", c);
        // For channel c = 1 this gives "AT_00031001_01", and the pack below "AP_00031001".
        std::snprintf(track, sizeof track, "AT_%08X_01", 0x00031000 + c);
        std::snprintf(pack, sizeof pack, "AP_%08X", 0x00031000 + c);
        // Track indexes are 1-based here, matching the loop counter.
        put_le(chna, c, 2);
        chna.append(uid, 12);
        chna.append(track, 14);
        chna.append(pack, 11);
        chna.push_back('\0');
        xml += std::string("<audioTrackUID UID=\"") + uid + "\"><audioTrackFormatIDRef>" + track +
               "</audioTrackFormatIDRef></audioTrackUID>\n";
    }
    xml += "</audioFormatExtended></format></coreMetadata></ebuCoreMain>\n";

    // Opened for both reading and writing, so the existing bytes stay and the new chunks go after
    // them.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    std::string tail;
    // An odd file length means the last chunk lacks its pad byte, so one NUL is written first to
    // keep the new chunks on even offsets.
    if (static_cast<uint64_t>(file.tellg()) & 1) tail.push_back('\0');
    tail += chunk("chna", chna) + chunk("axml", xml);
    file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    const uint64_t size = static_cast<uint64_t>(file.tellp());
    std::string riff_size;
    // The position after the write is the new file length. The RIFF size excludes the 8 bytes of
    // "RIFF" and the size field itself, and is stored as 32 bits at offset 4.
    put_le(riff_size, size - 8, 4);
    file.seekp(4);
    file.write(riff_size.data(), 4);
    // The stream's state reflects a failure in any of the seeks or writes above.
    return file ? 0 : 1;
}

// Returns the body of the first chunk with this id, or an empty string when the chunk is absent or
// any libsndfile step fails. An absent chunk therefore compares equal to an empty one.
std::string chunk_bytes(SNDFILE* f, const char* id) {
    SF_CHUNK_INFO wanted{};
    std::memcpy(wanted.id, id, 4);
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(f, &wanted);
    if (!it) return {};
    SF_CHUNK_INFO info = wanted;
    if (sf_get_chunk_size(it, &info) != SF_ERR_NO_ERROR) return {};
    std::string body(info.datalen, '\0');
    info.data = body.data();
    if (sf_get_chunk_data(it, &info) != SF_ERR_NO_ERROR) return {};
    return body;
}

// Fails early when a file cannot be opened or the output's frame or channel count differs from the
// master's. Otherwise it counts every output sample that differs from the expected one and then
// compares the chunks.
int check(const std::string& master_path, const std::string& wav_path, const std::string& out_path) {
    SF_INFO mi{}, wi{}, oi{};
    SNDFILE* m = sf_open(master_path.c_str(), SFM_READ, &mi);
    SNDFILE* w = sf_open(wav_path.c_str(), SFM_READ, &wi);
    SNDFILE* o = sf_open(out_path.c_str(), SFM_READ, &oi);
    if (!m || !w || !o) return std::fprintf(stderr, "cannot open: %s\n", sf_strerror(nullptr)), 1;
    if (oi.frames != mi.frames || oi.channels != mi.channels)
        return std::fprintf(stderr, "output shape differs from the master\n"), 1;
    constexpr size_t kBlock = size_t{1} << 16;  // frames per read
    const auto mc = static_cast<size_t>(mi.channels), wc = static_cast<size_t>(wi.channels),
               oc = static_cast<size_t>(oi.channels);
    std::vector<int> mb(kBlock * mc), wb(kBlock * wc), ob(kBlock * oc);
    uint64_t mismatches = 0;
    // The master drives the loop. Each block the output must return exactly as many frames as the
    // master did, and a master read of 0 or less counts as a short read.
    for (sf_count_t done = 0; done < mi.frames;) {
        const sf_count_t n = sf_readf_int(m, mb.data(), kBlock);
        const sf_count_t nw = sf_readf_int(w, wb.data(), kBlock);
        if (n <= 0 || sf_readf_int(o, ob.data(), kBlock) != n) return std::fprintf(stderr, "short read\n"), 1;
        // A failed or finished WAV read counts as 0 frames, so the master's samples are expected
        // from then on.
        const auto frames = static_cast<size_t>(n), wav_frames = static_cast<size_t>(std::max<sf_count_t>(nw, 0));
        for (size_t f = 0; f < frames; ++f)
            for (size_t c = 0; c < mc; ++c) {
                // With a 4-channel master and a 2-channel WAV, output channels 0 and 1 must match
                // the WAV while it lasts, and channels 2 and 3 (and all channels afterwards) must
                // match the master.
                const int expected = (c < wc && f < wav_frames) ? wb[f * wc + c] : mb[f * mc + c];
                mismatches += ob[f * oc + c] != expected;
            }
        done += n;
    }
    const bool chunks_same = chunk_bytes(m, "chna") == chunk_bytes(o, "chna") &&
                             chunk_bytes(m, "axml") == chunk_bytes(o, "axml") && !chunk_bytes(o, "axml").empty();
    std::printf("sample check: %lld frames x %d channels, %llu samples differ -> %s\n",
                static_cast<long long>(mi.frames), mi.channels, static_cast<unsigned long long>(mismatches),
                mismatches == 0 ? "sample-exact" : "NOT EXACT");
    std::printf("chunk check: chna and axml %s\n", chunks_same ? "byte-identical" : "DIFFER");
    sf_close(m);
    sf_close(w);
    sf_close(o);
    return mismatches == 0 && chunks_same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // With no arguments the command is empty and falls through to the usage message with exit code
    // 2.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "add-adm" && argc == 3) return add_adm(argv[2]);
    if (command == "check" && argc == 5) return check(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: %s add-adm FILE | check MASTER WAV OUT\n", argv[0]);
    return 2;
}
