// GetWaveDetails and GetAIFCDetails over a table of files. Every out-value is preset, so a value
// the scan does not reach must come back as it was.
#include <gtest/gtest.h>

#include <map>

#include "aiff_test_files.h"
#include "legacy_conversion/exports.h"

using namespace aiff_test;
using fixture::chunk;

namespace {

// The sentinel that every out-value starts at; a value still equal to it after the call was never
// written by the probe.
constexpr int32_t kPreset = -777;

// The eleven (WAV) or ten (AIFF) arguments by name, all preset.
using Values = std::map<std::string, int32_t>;

// Shared by both probes: the function's return value and each out-value keyed by name. The map is
// ordered by name, so two of them compare equal only when their names and values all match.
struct WaveProbe {
    int32_t result;
    Values values;
};

// Writes the bytes to a fresh temporary file and passes it by path as the second argument. v[0]
// goes first and the other nine pointers follow, eleven arguments in all.
WaveProbe probe_wave(const Bytes& file) {
    fixture::TempDir dir;
    fixture::write_file(dir / "f", file);
    int32_t v[10];
    std::fill(std::begin(v), std::end(v), kPreset);
    const int32_t result =
        GetWaveDetails(&v[0], (dir / "f").c_str(), &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]);
    return {result,
            {{"kind", v[0]},
             {"bits", v[1]},
             {"blockAlign", v[2]},
             {"dataSize", v[3]},
             {"channels", v[4]},
             {"sampleRate", v[5]},
             {"formatTag", v[6]},
             {"ignored", v[7]},
             {"dataOffset", v[8]},
             {"hasBext", v[9]}}};
}

// Same shape as probe_wave: the path is second, with v[0] before it and eight pointers after, ten
// arguments in all.
WaveProbe probe_aiff(const Bytes& file) {
    fixture::TempDir dir;
    fixture::write_file(dir / "f", file);
    int32_t v[9];
    std::fill(std::begin(v), std::end(v), kPreset);
    const int32_t result =
        GetAIFCDetails(&v[0], (dir / "f").c_str(), &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
    return {result,
            {{"kind", v[0]},
             {"bits", v[1]},
             {"ignored4", v[2]},
             {"frames", v[3]},
             {"channels", v[4]},
             {"sampleRate", v[5]},
             {"ignored8", v[6]},
             {"ignored9", v[7]},
             {"ignored10", v[8]}}};
}

// Expected values: those named are written, every other stays preset.
Values expect(const Values& base, const Values& written) {
    // The names come from base, which is the probe's own map, so the key set matches what the
    // probe reports. A name in written that base lacks is added, so a misspelled name fails the
    // comparison instead of passing quietly.
    Values all = base;
    for (auto& [name, value] : all) value = kPreset;
    for (const auto& [name, value] : written) all[name] = value;
    return all;
}

struct WaveCase {
    const char* name;
    Bytes file;
    int32_t result;
    Values written;
};

// 4000 bytes of data, which is why every case built on it expects dataSize 4000.
const Bytes kData(4000, 0x22);

std::vector<WaveCase> wave_cases() {
    const auto fmt = chunk("fmt ", fixture::fmt_body(2, 44100, 16));
    const auto bext = chunk("bext", Bytes(602, 0));
    const Values canonical = {{"kind", 1},           {"bits", 16},     {"blockAlign", 4},  {"channels", 2},
                              {"sampleRate", 44100}, {"formatTag", 1}, {"dataSize", 4000}, {"dataOffset", 32}};
    // The bext chunk has 602 body bytes plus an 8-byte header. It sits before fmt, so the data
    // offset moves 610 bytes later.
    Values with_bext = canonical;
    with_bext["hasBext"] = 1;
    with_bext["dataOffset"] = 32 + 610;
    Values extensible = {{"kind", 1},           {"bits", 24},      {"blockAlign", 6}, {"channels", 2},
                         {"sampleRate", 48000}, {"formatTag", -2}, {"dataSize", 6},   {"dataOffset", 56}};
    // The JUNK chunk's 3-byte body is padded to 4 and has an 8-byte header, moving the data offset
    // 12 bytes later.
    Values with_junk = canonical;
    with_junk["dataOffset"] = 32 + 8 + 4;
    // The file keeps 44 bytes (12 for RIFF, 24 for fmt, 8 for the data header) plus 100 of the
    // 4000 declared data bytes. The expected dataSize is the 100 present, not the 4000 declared.
    Values truncated = canonical;
    truncated["dataSize"] = 100;
    Bytes cut = fixture::riff({fmt, chunk("data", kData)});
    cut.resize(44 + 100);
    // The expected values show the scan reaching only chunks before data: bext_after_data leaves
    // hasBext preset. Each case whose result is 0 writes nothing at all.
    return {
        {"canonical", fixture::riff({fmt, chunk("data", kData)}), 1, canonical},
        {"bext_before_data", fixture::riff({bext, fmt, chunk("data", kData)}), 1, with_bext},
        {"bext_after_data", fixture::riff({fmt, chunk("data", kData), bext}), 1, canonical},
        {"extensible",
         fixture::riff({chunk("fmt ", fixture::fmt_extensible_body(2, 48000, 24, 3)), chunk("data", Bytes(6, 0))}), 1,
         extensible},
        {"odd_junk", fixture::riff({fmt, chunk("JUNK", Bytes(3, 0)), chunk("data", kData)}), 1, with_junk},
        {"no_data", fixture::riff({fmt}), 1,
         expect(
             canonical,
             {{"kind", 1}, {"bits", 16}, {"blockAlign", 4}, {"channels", 2}, {"sampleRate", 44100}, {"formatTag", 1}})},
        {"no_fmt", fixture::riff({chunk("data", kData)}), 1, {{"dataSize", 4000}, {"dataOffset", 8}}},
        {"short_fmt",
         fixture::riff({chunk("fmt ", Bytes(14, 1)), chunk("data", kData)}),
         1,
         {{"dataSize", 4000}, {"dataOffset", 30}}},
        {"data_shorter_than_declared", cut, 1, truncated},
        {"aiff", make_aiff({"AIFF", "", 16}, 2, 10), 0, {}},
        {"rf64", fixture::rf64({fmt, chunk("data", kData)}), 0, {}},
        {"text", fixture::text("hello, this is not a sound file"), 0, {}},
        {"empty", {}, 0, {}},
    };
}

TEST(GetWaveDetails, WritesOnlyWhatTheScanReaches) {
    for (const WaveCase& c : wave_cases()) {
        SCOPED_TRACE(c.name);
        const WaveProbe probe = probe_wave(c.file);
        EXPECT_EQ(probe.result, c.result);
        // Keys are taken from the probe's map, so only differing values or extra expected names
        // can fail.
        EXPECT_EQ(probe.values, expect(probe.values, c.written));
    }
}

TEST(GetAIFCDetails, WritesOnlyWhatTheScanReaches) {
    const Bytes comm = fixture::comm_body(2, 1000, 24, 48000);
    // Dropping the last 4 bytes cuts the COMM body short. The expected result is still 1, with
    // only kind written.
    Bytes comm_cut = fixture::aiff({chunk("COMM", comm)});
    comm_cut.resize(comm_cut.size() - 4);
    const struct {
        const char* name;
        Bytes file;
        int32_t result;
        Values written;
    } cases[] = {
        {"aiff",
         make_aiff({"AIFF", "", 24}, 2, 1000, 48000),
         1,
         {{"kind", 2}, {"channels", 2}, {"frames", 1000}, {"bits", 24}, {"sampleRate", 48000}}},
        {"aifc_after_odd_chunk",
         fixture::aiff({chunk("NAME", fixture::text("abc")),
                        chunk("COMM", fixture::comm_aifc_body(1, 7, 32, 96000, "fl32", "f"))},
                       {}, "AIFC"),
         1,
         {{"kind", 2}, {"channels", 1}, {"frames", 7}, {"bits", 32}, {"sampleRate", 96000}}},
        {"unsigned_fields",
         fixture::aiff({chunk("COMM", fixture::comm_body(65535, 0xFFFFFFFF, 65535, 8000))}),
         1,
         {{"kind", 2}, {"channels", 65535}, {"frames", -1}, {"bits", 65535}, {"sampleRate", 8000}}},
        {"no_comm", fixture::aiff({chunk("SSND", fixture::ssnd_body({1, 2}))}), 1, {{"kind", 2}}},
        {"short_comm", fixture::aiff({chunk("COMM", Bytes(comm.begin(), comm.begin() + 10))}), 1, {{"kind", 2}}},
        {"comm_cut_off", comm_cut, 1, {{"kind", 2}}},
        {"wav", fixture::wav(2, 44100, 16, kData), 0, {}},
        {"form_8svx", fixture::aiff({chunk("COMM", comm)}, {}, "8SVX"), 0, {}},
        {"empty", {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WaveProbe probe = probe_aiff(c.file);
        EXPECT_EQ(probe.result, c.result);
        EXPECT_EQ(probe.values, expect(probe.values, c.written));
    }
}

// A missing path or a null path returns 0 and leaves kind preset. A readable file still returns 1
// with a null kind and every other out-pointer null.
TEST(Probes, MissingFileAndNullArgumentsAreHarmless) {
    int32_t kind = kPreset;
    EXPECT_EQ(GetWaveDetails(&kind, "/nonexistent/file.wav", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(GetAIFCDetails(&kind, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(kind, kPreset);
    fixture::TempDir dir;
    fixture::write_file(dir / "f.wav", fixture::wav(1, 8000, 8, Bytes(5, 0)));
    EXPECT_EQ(GetWaveDetails(nullptr, (dir / "f.wav").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
              1);
}

}  // namespace
