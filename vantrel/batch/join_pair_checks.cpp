/*
 * Checks a Join pair one field at a time and returns at the first difference, so the order of the
 * checks decides which one message a pair with several faults gets.
 */
#include "batch/join_pair_checks.h"

QString joinPairMismatch(const ProbeRecord& left, const ProbeRecord& right) {
    if (left.bits != right.bits) return QStringLiteral("Bit depth mismatch");
    if (left.block_align != right.block_align) return QStringLiteral("Frame size mismatch");
    if (left.data_size != right.data_size) return QStringLiteral("File size mismatch");
    if (left.channels != 1) return QStringLiteral("Left channel file is not mono");
    if (right.channels != 1) return QStringLiteral("Right channel file is not mono");
    if (left.samplerate != right.samplerate) return QStringLiteral("Sample rate mismatch");
    return {};
}
