// Pairs mono files whose probed audio properties are all equal; file names play no part.
#pragma once

#include "batch/talvorn_probe.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

struct MatchFileInfo {
    QString file_name;  // as the folder lists it
    int spare = 0;
    int bits = 0;
    int block_align = 0;
    uint64_t data_size = 0;  // the whole size: files 4 GiB apart differ
    int channels = 0;
    int samplerate = 0;
    int is_float = 0;
    int big_endian = 0;
    int data_offset = 0;
    int has_bext = 0;
};

MatchFileInfo matchInfoFromProbe(const QString& fileName, const ProbeRecord& probe);

// True when the ten property fields are equal (the names are not compared).
bool sameAudioFormat(const MatchFileInfo& a, const MatchFileInfo& b);

// Pairs in list order: each unpaired candidate takes the first later unpaired candidate of the
// same format. Returns (first, second) index pairs ordered by the first index; an odd one out
// stays unpaired.
std::vector<std::pair<int, int>> pairCandidates(const std::vector<MatchFileInfo>& candidates);
