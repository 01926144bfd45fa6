/*
 * Gets a file's channel count by opening it as an input in a fresh talvorn context, then ending
 * that context right away.
 */
#include "common/file_probe.h"

#include "common/library_binding.h"
#include "common/shared_state.h"

#include <QByteArray>

ProbeResult probeAudioFile(const QString& path, int presetChannels) {
    int handle = 0;
    talvorn::start(handle);
    ProbeResult probe;
    probe.channels = presetChannels;
    // Every detail other than channels goes into locals and is dropped; the broadcast and UMID
    // records are written into the shared vantrel state.
    int bits = 0, blockAlign = 0, sampleRate = 0, isFloat = 0, bigEndian = 0, dataOffset = 0, hasBext = 0;
    int majorType = 0, channelMask = 0;
    uint32_t dataLength = 0;
    const QByteArray bytes = path.toUtf8();
    probe.result = talvorn::add_input_ex(handle, bytes.constData(), probe.channels, bits, blockAlign, sampleRate,
                                         isFloat, bigEndian, dataOffset, dataLength, hasBext, majorType,
                                         vantrel::BroadcastInfo, vantrel::UmidInfo, channelMask);
    // The context ends whatever add_input_ex returned, and probe.result carries that return value.
    talvorn::end(handle);
    return probe;
}
