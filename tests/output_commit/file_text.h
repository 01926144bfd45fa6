// A file's whole contents as a string, and back: what the commit layer's tests compare targets by.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace commit_test {

inline void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// "(missing)" for a file that is not there, so an assertion says so.
inline std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(missing)";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace commit_test
