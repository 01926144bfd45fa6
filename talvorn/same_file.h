// Whether two paths name the same file, so an output never truncates one of the inputs.
#pragma once

#include <filesystem>

namespace dsp {

// True when both paths exist and share device and inode (hard links and other spellings included).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace dsp
