// Opens one file with talvorn in a context of its own and reports its channel count. The probe
// fills the shared broadcast and UMID records.
#pragma once

#include <QString>

struct ProbeResult {
    int result = 0;    // 1 when talvorn opened the file as a sound file
    int channels = 0;  // the preset value unless talvorn opened the file
};

ProbeResult probeAudioFile(const QString& path, int presetChannels);
