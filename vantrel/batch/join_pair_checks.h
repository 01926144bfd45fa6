// The six checks a Join pair must pass, in their fixed order.
#pragma once

#include "batch/talvorn_probe.h"

#include <QString>

// The result text of the first failing check, or an empty text when the pair may be joined. Data
// sizes compare whole (data_size), not by the probe's 32-bit data_length.
QString joinPairMismatch(const ProbeRecord& left, const ProbeRecord& right);
