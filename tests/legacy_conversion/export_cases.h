// Every export that writes files, as one table: the inputs it reads, how many outputs it writes,
// its success result and whether it tells the user when an output cannot be created. Tests that
// must hold for every writer (refused targets, failed commits) run over this table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "legacy_conversion/exports.h"
#include "legacy_test_support.h"

namespace legacy_test {

struct ExportCase {
    std::string name;
    std::string input;                 // the (first) input's file name
    std::vector<std::string> outputs;  // file names in the job's folder
    int32_t success;                   // the result of a written job
    bool tells_cannot_save;            // shows "Error! Cannot Save Data to File" for a refused output
    bool aiff_outputs;
    std::function<int32_t(const std::string& folder)> run;
};

// The inputs every case reads, written into `folder`.
inline std::vector<std::string> make_export_inputs(const std::string& folder) {
    using namespace fixture;
    const std::vector<std::string> names = {"stereo.wav", "left.wav", "right.wav", "stereo.aiff", "raw.tdm"};
    write_file(folder + "/stereo.wav", wav(2, 48000, 24, interleaved(300, 2, 3)));
    write_file(folder + "/left.wav", wav(1, 48000, 24, channel_pattern(300, 0, 3)));
    write_file(folder + "/right.wav", wav(1, 48000, 24, channel_pattern(200, 1, 3)));
    write_file(folder + "/stereo.aiff",
               aiff({chunk("COMM", comm_body(2, 300, 24, 48000)), chunk("SSND", ssnd_body(interleaved(300, 2, 3)))}));
    write_file(folder + "/raw.tdm", interleaved(20000, 2, 2));
    return names;
}

inline std::vector<ExportCase> export_cases() {
    const auto at = [](const std::string& folder, const std::string& name) { return folder + "/" + name; };
    return {
        {"SplitWave",
         "stereo.wav",
         {"l.wav", "r.wav"},
         1,
         false,
         false,
         [=](const std::string& d) {
             return SplitWave(at(d, "stereo.wav").c_str(), at(d, "l.wav").c_str(), at(d, "r.wav").c_str());
         }},
        {"CombineWave",
         "left.wav",
         {"c.wav"},
         1,
         true,
         false,
         [=](const std::string& d) {
             return CombineWave(at(d, "c.wav").c_str(), 0, at(d, "left.wav").c_str(), at(d, "right.wav").c_str());
         }},
        {"ConvertWAV2BWF",
         "stereo.wav",
         {"bwf.wav"},
         1,
         false,
         false,
         [=](const std::string& d) { return ConvertWAV2BWF(at(d, "stereo.wav").c_str(), at(d, "bwf.wav").c_str()); }},
        {"SplitAIFF2WAVE",
         "stereo.aiff",
         {"l.wav", "r.wav"},
         1,
         false,
         false,
         [=](const std::string& d) {
             return SplitAIFF2WAVE(at(d, "stereo.aiff").c_str(), at(d, "l.wav").c_str(), at(d, "r.wav").c_str());
         }},
        {"ConvertAIFF2WAVE",
         "stereo.aiff",
         {"a.wav"},
         1,
         false,
         false,
         [=](const std::string& d) { return ConvertAIFF2WAVE(at(d, "stereo.aiff").c_str(), at(d, "a.wav").c_str()); }},
        {"SplitAIFF2AIFF",
         "stereo.aiff",
         {"l.aiff", "r.aiff"},
         1,
         false,
         true,
         [=](const std::string& d) {
             return SplitAIFF2AIFF(at(d, "stereo.aiff").c_str(), at(d, "l.aiff").c_str(), at(d, "r.aiff").c_str());
         }},
        {"ConvertTDMtoWave",
         "raw.tdm",
         {"tdm.wav"},
         1,
         true,
         false,
         [=](const std::string& d) {
             return ConvertTDMtoWave(at(d, "raw.tdm").c_str(), at(d, "tdm.wav").c_str(), 48000, 0, 2);
         }},
    };
}

inline void PrintTo(const ExportCase& job, std::ostream* os) { *os << job.name; }

inline std::string export_case_name(const ::testing::TestParamInfo<ExportCase>& info) { return info.param.name; }

// True when the bytes are a whole file of the case's output form with its size field exact.
inline bool is_whole_output(const Bytes& file, bool aiff) {
    if (file.size() < 12) return false;
    const std::string id(file.begin(), file.begin() + 4);
    const uint64_t size = aiff ? fixture::get_be(&file[4], 4) : fixture::get_le(&file[4], 4);
    return id == (aiff ? "FORM" : "RIFF") && size == file.size() - 8;
}

}  // namespace legacy_test
