/*
 * Builds an output path beside the input by splitting the input at its last slash into folder and
 * name, then the name at its last dot into stem and extension, and putting " (chN)" between them;
 * "a/b.wav" with n 2 gives "a/b (ch2).wav".
 */
#include "split_output_name.h"

namespace talvorn {

std::string make_split_output_name(const std::string& input_path, int n) {
    const auto slash = input_path.find_last_of('/');
    const std::string name = slash == std::string::npos ? input_path : input_path.substr(slash + 1);
    std::string folder = slash == std::string::npos ? std::string() : input_path.substr(0, slash);
    // Separators before the name go, but the root keeps its own.
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // For "/x" the text before the slash is empty, so the folder becomes "/" and the output stays
    // at the root.
    if (folder.empty() && slash != std::string::npos) folder.assign(1, '/');

    std::string stem = name;
    std::string extension;
    const auto dot = name.find_last_of('.');
    // A name like ".wav" has its dot at 0 and gets an empty stem, giving " (ch1).wav"; "." and
    // ".." keep their whole name as stem.
    if (dot != std::string::npos && name != "." && name != "..") {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }

    std::string result = folder;
    if (!result.empty() && result.back() != '/') result.push_back('/');
    return result + stem + " (ch" + std::to_string(n) + ")" + extension;
}

}  // namespace talvorn
