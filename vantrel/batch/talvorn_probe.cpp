/*
 * Opens one file as an input in a context of its own and returns everything add_input_ex reports
 * about it.
 */
#include "batch/talvorn_probe.h"

#include "batch/talvorn_context.h"
#include "common/library_binding.h"

ProbeRecord probeSoundFile(const QString& path, int presetChannels) {
    ProbeRecord r;
    // channels starts at the preset, because add_input_ex takes it by reference.
    r.channels = presetChannels;
    TalvornContext context;
    // When no context starts, the record returns without the file having been opened.
    if (!context.started()) return r;
    const QByteArray bytes = path.toUtf8();
    r.opened = talvorn::add_input_ex(context.handle(), bytes.constData(), r.channels, r.bits, r.block_align,
                                     r.samplerate, r.is_float, r.big_endian, r.data_offset, r.data_length,
                                     r.has_bext, r.major_type, r.bext, r.umid, r.channel_mask) == 1;
    return r;
}
