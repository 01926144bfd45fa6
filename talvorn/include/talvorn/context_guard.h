// A processing context that is started with its guard and ended exactly once: by end(), or else
// when the guard goes away, also on early returns and exceptions.
#pragma once

#include "talvorn/dsp_sc.h"

namespace talvorn {

// The two calls a guard makes, for callers linked against the library. A caller that binds the
// library at run time supplies a type with the same two static members instead.
struct LinkedCalls {
    static int start(int& handle) { return dsp_sc_start(handle); }
    static int end(int& handle) { return dsp_sc_end(handle); }
};

template <typename Calls = LinkedCalls>
class ContextGuard {
public:
    ContextGuard() {
        if (Calls::start(handle_) != 1) handle_ = 0;
    }
    ~ContextGuard() { end(); }
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;

    bool started() const { return handle_ != 0; }
    // The context's handle; 0 when it could not be started or has ended.
    int handle() const { return handle_; }
    // Ends the context, which completes the headers of its outputs; false when that failed, and
    // for a context that never started or has ended already.
    bool end() {
        if (handle_ == 0) return false;
        const bool ended = Calls::end(handle_) == 1;
        handle_ = 0;
        return ended;
    }

private:
    int handle_ = 0;
};

}  // namespace talvorn
