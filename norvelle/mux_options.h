// The options of one mux run and the console-style argument list they are parsed from.
#pragma once

#include <string>
#include <vector>

namespace norvelle {

struct MuxOptions {
    int mute_mode = 0;
    std::string wav_path;
    std::string bwf_adm_path;
    std::string out_path;
};

using ArgumentList = std::vector<std::string>;

// "norvelle.exe" [-mute | -muteall] -in <master> -wav <wav> -out <output>; a null path is empty.
ArgumentList build_argument_list(const char* bwf_adm_path, const char* wav_path, const char* out_path, int mute_mode);

// Visits the list in order: option words set the mute mode or take the next element as a path
// (even one that looks like an option word); a later option overrides an earlier one; anything
// else is ignored.
void parse_arguments(const ArgumentList& arguments, MuxOptions& options);

}  // namespace norvelle
