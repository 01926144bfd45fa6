#include "log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace norvelle {
namespace {

constexpr std::size_t kFormatBuffer = 4093;

std::mutex sink_mutex;
LogSink installed_sink;

// One write per line, so lines of concurrent writers do not interleave.
void write_to_standard_error(std::string_view line) {
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t put = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;  // nowhere to report a failing log channel
        done += static_cast<std::size_t>(put);
    }
}

bool is_trailing_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

void log_printf(const char* format, ...) {
    char buffer[kFormatBuffer + 2];
    va_list args;
    va_start(args, format);
    int formatted = std::vsnprintf(buffer, kFormatBuffer, format, args);
    va_end(args);
    std::size_t length =
        formatted < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(formatted), kFormatBuffer - 1);
    while (length > 0 && is_trailing_space(buffer[length - 1])) --length;
    buffer[length++] = '\r';
    buffer[length++] = '\n';
    std::string_view line(buffer, length);

    std::lock_guard<std::mutex> lock(sink_mutex);
    if (installed_sink)
        installed_sink(line);
    else
        write_to_standard_error(line);
}

void set_log_sink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sink_mutex);
    installed_sink = std::move(sink);
}

}  // namespace norvelle
