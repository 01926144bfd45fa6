/*
 * Turns the library call's arguments into a console-style argument list and parses such a list
 * back into MuxOptions.
 */
#include "mux_options.h"

namespace norvelle {

ArgumentList build_argument_list(const char* bwf_adm_path, const char* wav_path, const char* out_path, int mute_mode) {
    // A null path becomes an empty string.
    auto text = [](const char* p) { return std::string(p ? p : ""); };
    ArgumentList list{"norvelle.exe"};
    // Mute modes other than 1 and 2 add no option word, so parsing leaves the mute mode as it was.
    if (mute_mode == 1) list.emplace_back("-mute");
    if (mute_mode == 2) list.emplace_back("-muteall");
    list.insert(list.end(), {"-in", text(bwf_adm_path), "-wav", text(wav_path), "-out", text(out_path)});
    return list;
}

void parse_arguments(const ArgumentList& arguments, MuxOptions& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // A path option at the end of the list, with nothing after it, is skipped like any unknown
        // word.
        const bool has_next = i + 1 < arguments.size();
        if (word == "-mute") {
            options.mute_mode = 1;
        } else if (word == "-muteall") {
            options.mute_mode = 2;
        } else if (word == "-in" && has_next) {
            options.bwf_adm_path = arguments[++i];
        } else if (word == "-wav" && has_next) {
            options.wav_path = arguments[++i];
        } else if (word == "-out" && has_next) {
            options.out_path = arguments[++i];
        }
    }
}

}  // namespace norvelle
