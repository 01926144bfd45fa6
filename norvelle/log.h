// The library's log channel: one formatted line per call, trailing white space replaced by CR LF.
// Like a debugger's output channel it is silent unless someone listens: a test's sink, or the
// environment variable VANTREL_MUX_LOG, read once: "1" sends every line to standard error, any
// other non-empty value except "0" names a file the lines are appended to.
#pragma once

#include <functional>
#include <string_view>

namespace norvelle {

using LogSink = std::function<void(std::string_view line)>;

// Formats into 4093 bytes (at most 4092 characters; longer texts are cut), strips trailing
// white space, appends CR LF and sends the result as one piece.
void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink for every following line; an empty function restores the channel that
// VANTREL_MUX_LOG chooses.
void set_log_sink(LogSink sink);

}  // namespace norvelle
