#include "log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace norvelle {
namespace {

constexpr std::size_t kFormatBuffer = 4093;

std::mutex sink_mutex;
LogSink installed_sink;

// Where lines go without a sink, chosen from VANTREL_MUX_LOG at the first line: nowhere (unset,
// empty or "0"), standard error ("1"), or a file opened once for appending (nowhere when it cannot
// be opened).
class RequestedChannel {
public:
    RequestedChannel() {
        const char* setting = std::getenv("VANTREL_MUX_LOG");
        if (!setting || *setting == '\0' || std::strcmp(setting, "0") == 0) return;
        if (std::strcmp(setting, "1") == 0) {
            fd_ = STDERR_FILENO;
            return;
        }
        fd_ = ::open(setting, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        owned_ = fd_ >= 0;
    }
    ~RequestedChannel() {
        if (owned_) ::close(fd_);
    }
    RequestedChannel(const RequestedChannel&) = delete;
    RequestedChannel& operator=(const RequestedChannel&) = delete;

    // One write per line, so lines of concurrent writers do not interleave.
    void write(std::string_view line) const {
        std::size_t done = 0;
        while (fd_ >= 0 && done < line.size()) {
            ssize_t put = ::write(fd_, line.data() + done, line.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return;  // nowhere to report a failing log channel
            done += static_cast<std::size_t>(put);
        }
    }

private:
    int fd_ = -1;
    bool owned_ = false;
};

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
    if (installed_sink) {
        installed_sink(line);
        return;
    }
    static const RequestedChannel kRequested;
    kRequested.write(line);
}

void set_log_sink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sink_mutex);
    installed_sink = std::move(sink);
}

}  // namespace norvelle
