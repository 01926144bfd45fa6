// The library's message box: one line "caption: text" on standard error (just "text" when the
// caption is empty). It never waits for anyone. Tests install a hook to capture the messages.
#pragma once

#include <functional>
#include <string>

namespace legacy_conversion {

using MessageHook = std::function<void(const std::string& caption, const std::string& text)>;

void show_message(const std::string& caption, const std::string& text);

// Replaces where messages go; an empty hook restores standard error. Returns the previous hook.
MessageHook set_message_hook(MessageHook hook);

// Installs a hook for the lifetime of the object and restores the previous one afterwards.
class ScopedMessageHook {
public:
    explicit ScopedMessageHook(MessageHook hook) : previous_(set_message_hook(std::move(hook))) {}
    ~ScopedMessageHook() { set_message_hook(std::move(previous_)); }
    ScopedMessageHook(const ScopedMessageHook&) = delete;
    ScopedMessageHook& operator=(const ScopedMessageHook&) = delete;

private:
    MessageHook previous_;
};

}  // namespace legacy_conversion
