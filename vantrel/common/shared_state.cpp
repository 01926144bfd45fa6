/*
 * Defines the broadcast and UMID records, both zero-initialized.
 */
#include "common/shared_state.h"

namespace vantrel {

SF_BROADCAST_INFO BroadcastInfo{};
UMID_CHUNK UmidInfo{};

}  // namespace vantrel
