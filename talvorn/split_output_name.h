// The name of a split output generated beside its input: "folder/stem (chN).ext".
#pragma once

#include <string>

namespace talvorn {

std::string make_split_output_name(const std::string& input_path, int n);

}  // namespace talvorn
