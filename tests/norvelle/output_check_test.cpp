// The muxer's read-back before its output replaces anything, handed wrong but plausible files: a
// file that still parses as BW64 but holds another format, another frame count or other chunks
// after its data than were written is refused, each for its own reason, naming the user's path.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chunk_builder.h"
#include "mux_error.h"
#include "output_check.h"
#include "temp_dir.h"

namespace {

using fixture::Bytes;
using fixture::chunk;
using fixture::Chunk;

constexpr uint64_t kFrames = 101;

// What the muxer wrote: 2 channels, 48 kHz, 24 bits, kFrames frames, then an axml and a chna chunk,
// length bytes in all.
norvelle::ExpectedOutput written(uint64_t length) {
    norvelle::ExpectedOutput expected;
    expected.format = bw64::PcmFormat{2, 48000, 24};
    expected.frames = kFrames;
    bw64::ChunkHeader axml, chna;
    axml.id = bw64::make_id("axml");
    axml.size = 7;
    chna.id = bw64::make_id("chna");
    chna.size = 44;
    expected.chunks_after_data = {axml, chna};
    expected.length = length;
    return expected;
}

// A chna chunk of one track.
Bytes one_track_chna() {
    return fixture::cat(fixture::le16(1), fixture::le16(1), fixture::le16(1), fixture::text("ATU_00000001"),
                        Bytes(26, '0'));
}

struct Parts {
    Bytes fmt = fixture::fmt_body(2, 48000, 24);
    uint64_t data_bytes = kFrames * 6;
    std::vector<Chunk> after = {chunk("axml", fixture::text("<adm/>x")), chunk("chna", one_track_chna())};
};

Bytes file_of(const Parts& parts) {
    std::vector<Chunk> chunks = {chunk("JUNK", Bytes(28)), chunk("fmt ", parts.fmt),
                                 chunk("data", Bytes(parts.data_bytes, 0x5A))};
    chunks.insert(chunks.end(), parts.after.begin(), parts.after.end());
    return fixture::riff(chunks);
}

// The RF64 form of the same file: its sizes in ds64.
Bytes rf64_file_of(const Parts& parts) {
    Bytes riff = file_of(parts);
    std::vector<Chunk> chunks = {
        chunk("ds64", fixture::ds64_body(riff.size() - 8, parts.data_bytes, parts.data_bytes / 6)),
        chunk("fmt ", parts.fmt), fixture::chunk_lying("data", Bytes(parts.data_bytes, 0x5A), 0xFFFFFFFF)};
    chunks.insert(chunks.end(), parts.after.begin(), parts.after.end());
    return fixture::rf64(chunks);
}

struct CheckCase {
    const char* name;
    Bytes file;
    const char* reason;         // nullptr: accepted
    int64_t length_change = 0;  // the file against the length written
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

Parts with(const std::function<void(Parts&)>& change) {
    Parts parts;
    change(parts);
    return parts;
}

std::vector<CheckCase> cases() {
    Bytes cut = file_of(with([](Parts& p) { p.after.clear(); }));
    cut.resize(cut.size() - 6);
    Bytes trailing = file_of({});
    trailing.resize(trailing.size() + 3, 0);
    return {
        {"AsWritten", file_of({}), nullptr},
        {"AsWrittenInRf64", rf64_file_of({}), nullptr},
        // Frame count: more or fewer whole frames of the same format.
        {"OneFrameMore", file_of(with([](Parts& p) { p.data_bytes += 6; })), "its frame count differs"},
        {"OneFrameLess", file_of(with([](Parts& p) { p.data_bytes -= 6; })), "its frame count differs"},
        {"OneFrameMoreInRf64", rf64_file_of(with([](Parts& p) { p.data_bytes += 6; })), "its frame count differs"},
        // Format: the same data bytes read as another bit depth, channel count or rate.
        {"SixteenBits", file_of(with([](Parts& p) {
             p.fmt = fixture::fmt_body(2, 48000, 16);
             p.data_bytes = kFrames * 4;
         })),
         "its format differs"},
        {"ThreeChannelsOfSixteenBits", file_of(with([](Parts& p) { p.fmt = fixture::fmt_body(3, 48000, 16); })),
         "its format differs"},
        {"OneChannel", file_of(with([](Parts& p) { p.fmt = fixture::fmt_body(1, 48000, 24); })), "its format differs"},
        {"OtherRate", file_of(with([](Parts& p) { p.fmt = fixture::fmt_body(2, 44100, 24); })), "its format differs"},
        // Chunks after the data: one of another size, another id, one missing, one more.
        {"TrailingChunkOfAnotherSize",
         file_of(with([](Parts& p) { p.after[0] = chunk("axml", fixture::text("<adm/>")); })),
         "chunk \"axml\" differs"},
        {"TrailingChunkOfAnotherId", file_of(with([](Parts& p) { p.after[0].id = "bext"; })), "chunk \"bext\" differs"},
        {"TrailingChunkMissing", file_of(with([](Parts& p) { p.after.pop_back(); })), "its chunks differ"},
        {"TrailingChunkMore", file_of(with([](Parts& p) { p.after.push_back(chunk("LIST", Bytes(4))); })),
         "its chunks differ"},
        // A data chunk cut short by the end of the file, at the length written.
        {"DataCutShort", cut, "it does not parse", -6},
        // Bytes after the last chunk that make the file longer than written.
        {"TrailingBytes", trailing, "its length differs", 3},
    };
}

class MuxReadBack : public ::testing::TestWithParam<CheckCase> {};

TEST_P(MuxReadBack, RefusesWhatWasNotWrittenAndSaysWhy) {
    const CheckCase& c = GetParam();
    fixture::TempDir dir;
    const std::string path = dir.file(".out.wav.part");
    fixture::write_file(path, c.file);
    try {
        const uint64_t length = c.file.size() - static_cast<uint64_t>(c.length_change);
        norvelle::check_output(path, "/deliveries/out.wav", written(length));
        EXPECT_EQ(c.reason, nullptr) << "accepted";
    } catch (const norvelle::MuxError& e) {
        ASSERT_NE(c.reason, nullptr) << e.what();
        EXPECT_EQ(std::string(e.what()),
                  std::string("the output \"/deliveries/out.wav\" does not read back as written: ") + c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MuxReadBack, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CheckCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
