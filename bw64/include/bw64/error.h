// The one exception type of the bw64 module: every open, parse, read or write failure.
#pragma once

#include <stdexcept>
#include <string>

namespace bw64 {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace bw64
