#include "message_box.h"

#include <cstdio>
#include <mutex>

namespace vantrel::legacy {
namespace {

std::mutex g_hook_mutex;
MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

}  // namespace

void ShowMessage(const std::string& caption, const std::string& text) {
    MessageHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hook_mutex);
        hook = Hook();
    }
    if (hook) {
        hook(caption, text);
        return;
    }
    const std::string line = caption.empty() ? text + "\n" : caption + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

MessageHook SetMessageHook(MessageHook hook) {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    MessageHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

}  // namespace vantrel::legacy
