/*
 * Turns probe results into comparable records and pairs them greedily by list order.
 * matchInfoFromProbe copies the probed fields, sameAudioFormat compares ten fields at once, and
 * pairCandidates pairs each free record with the first later free record of equal format.
 */
#include "batch/match_pairing.h"

#include <tuple>

// spare is never set here, so it stays 0 and never tells two records built this way apart.
MatchFileInfo matchInfoFromProbe(const QString& fileName, const ProbeRecord& probe) {
    MatchFileInfo info;
    info.file_name = fileName;
    info.bits = probe.bits;
    info.block_align = probe.block_align;
    info.data_size = probe.data_size;
    info.channels = probe.channels;
    info.samplerate = probe.samplerate;
    info.is_float = probe.is_float;
    info.big_endian = probe.big_endian;
    info.data_offset = probe.data_offset;
    info.has_bext = probe.has_bext;
    return info;
}

namespace {
// file_name is not tied, so names play no part in equality.
auto properties(const MatchFileInfo& i) {
    return std::tie(i.spare, i.bits, i.block_align, i.data_size, i.channels, i.samplerate, i.is_float, i.big_endian,
                    i.data_offset, i.has_bext);
}
}  // namespace

bool sameAudioFormat(const MatchFileInfo& a, const MatchFileInfo& b) { return properties(a) == properties(b); }

std::vector<std::pair<int, int>> pairCandidates(const std::vector<MatchFileInfo>& candidates) {
    const int n = static_cast<int>(candidates.size());
    std::vector<bool> taken(static_cast<size_t>(n), false);
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < n; ++i) {
        if (taken[static_cast<size_t>(i)]) continue;
        for (int j = i + 1; j < n; ++j) {
            if (taken[static_cast<size_t>(j)]) continue;
            if (sameAudioFormat(candidates[static_cast<size_t>(i)], candidates[static_cast<size_t>(j)])) {
                taken[static_cast<size_t>(i)] = taken[static_cast<size_t>(j)] = true;
                pairs.emplace_back(i, j);
                // Stopping at the first match keeps each record in at most one pair.
                break;
            }
        }
    }
    return pairs;
}
