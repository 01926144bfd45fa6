// The library's log channel: one formatted line per call, trailing white space replaced by CR LF,
// sent to standard error unless a test has installed its own sink.
#pragma once

#include <functional>
#include <string_view>

namespace norvelle {

using LogSink = std::function<void(std::string_view line)>;

// Formats into 4093 bytes (at most 4092 characters; longer texts are cut), strips trailing
// white space, appends CR LF and sends the result as one piece.
void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink for every following line; an empty function restores standard error.
void set_log_sink(LogSink sink);

}  // namespace norvelle
