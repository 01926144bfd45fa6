// A failure that ends a mux run with the failure result; its text goes to the log.
#pragma once

#include <stdexcept>

namespace norvelle {

class MuxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace norvelle
