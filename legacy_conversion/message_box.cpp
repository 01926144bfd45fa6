/*
 * Sends messages to an installed hook or, when none is set, to standard error as one flushed line.
 * show_message copies the hook under the lock and calls it after releasing the lock, so a hook may
 * itself call set_message_hook.
 */
#include "message_box.h"

#include <cstdio>
#include <mutex>

namespace legacy_conversion {
namespace {

std::mutex g_hook_mutex;
MessageHook& installed_hook() {
    static MessageHook hook;
    return hook;
}

}  // namespace

void show_message(const std::string& caption, const std::string& text) {
    MessageHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hook_mutex);
        hook = installed_hook();
    }
    if (hook) {
        hook(caption, text);
        return;
    }
    const std::string line = caption.empty() ? text + "\n" : caption + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

MessageHook set_message_hook(MessageHook hook) {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    // Swaps the hooks under the same lock that show_message takes for its copy.
    MessageHook previous = std::move(installed_hook());
    installed_hook() = std::move(hook);
    return previous;
}

}  // namespace legacy_conversion
