/*
 * A failed start leaves the handle 0; end resets the handle, so ending a second time does nothing.
 */
#include "common/talvorn_context.h"

#include "common/library_binding.h"

TalvornContext::TalvornContext() {
    if (talvorn_binding::start(handle_) != 1) handle_ = 0;
}

TalvornContext::~TalvornContext() { end(); }

bool TalvornContext::end() {
    if (handle_ == 0) return false;
    const bool ended = talvorn_binding::end(handle_) == 1;
    handle_ = 0;
    return ended;
}
