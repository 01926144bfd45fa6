#include "context_registry.h"

#include <climits>
#include <mutex>
#include <new>
#include <unordered_map>

namespace talvorn::registry {

namespace {

// Several contexts may live on several threads; only the table itself is shared between them.
struct Table {
    std::mutex mutex;
    std::unordered_map<int, std::unique_ptr<dsp_context>> contexts;
    int last_id = 0;
};

Table& the_table() {
    static Table instance;
    return instance;
}

}  // namespace

int create() {
    std::unique_ptr<dsp_context> context;
    try {
        context = std::make_unique<dsp_context>();
        auto& t = the_table();
        std::lock_guard lock(t.mutex);
        if (t.contexts.size() >= static_cast<size_t>(INT_MAX)) return 0;
        // Ids are not reused soon, so a stale handle is unlikely to name a newer context.
        int id = t.last_id;
        do {
            id = id == INT_MAX ? 1 : id + 1;
        } while (t.contexts.count(id) != 0);
        t.contexts.emplace(id, std::move(context));
        t.last_id = id;
        return id;
    } catch (...) {
        // Memory or a lock failed: no context, and nothing may leave the library but the 0.
        return 0;
    }
}

dsp_context* find(int handle) {
    if (handle == 0) return nullptr;
    auto& t = the_table();
    std::lock_guard lock(t.mutex);
    auto found = t.contexts.find(handle);
    return found == t.contexts.end() ? nullptr : found->second.get();
}

std::unique_ptr<dsp_context> release(int handle) {
    if (handle == 0) return nullptr;
    auto& t = the_table();
    std::lock_guard lock(t.mutex);
    auto found = t.contexts.find(handle);
    if (found == t.contexts.end()) return nullptr;
    auto context = std::move(found->second);
    t.contexts.erase(found);
    return context;
}

}  // namespace talvorn::registry
