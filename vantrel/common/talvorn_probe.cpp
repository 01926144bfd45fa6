/*
 * Probes a sound file through a short-lived talvorn context, then asks libsndfile for its encoding
 * and frame count, so the size of the sample data can be completed beyond the probe's 32 bits.
 */
#include "common/talvorn_probe.h"

#include "common/sound_shape.h"
#include "common/talvorn_context.h"
#include "common/library_binding.h"

#include <QFileInfo>

ProbeRecord probeSoundFile(const QString& path, int presetChannels) {
    ProbeRecord r;
    r.channels = presetChannels;
    TalvornContext context;
    // Without a context, the record comes back unopened, holding only the preset channel count.
    if (!context.started()) return r;
    const QByteArray bytes = path.toUtf8();
    r.opened = talvorn_binding::add_input_ex(context.handle(), bytes.constData(), r.channels, r.bits, r.block_align,
                                             r.samplerate, r.is_float, r.big_endian, r.data_offset, r.data_length,
                                             r.has_bext, r.major_type, r.bext, r.umid, r.channel_mask) == 1;
    // dataSize starts as the low 32 bits, so a failed probe or a zero block alignment still leaves
    // a value.
    r.dataSize = r.data_length;
    if (!r.opened) return r;
    const SoundShape shape = readSoundShape(path);
    r.encoding = shape.encoding;
    if (r.block_align > 0) {
        // The estimate only decides the high bits: frames x block alignment, or what follows the
        // data's start for a file libsndfile cannot read.
        const qint64 fileSize = QFileInfo(path).size();
        uint64_t estimate = 0;
        if (shape.opened && shape.frames > 0)
            estimate = static_cast<uint64_t>(shape.frames) * static_cast<uint64_t>(r.block_align);
        else if (fileSize > r.data_offset && r.data_offset >= 0)
            estimate = static_cast<uint64_t>(fileSize - r.data_offset);
        // Data of 6 GiB reported as 2 GiB, with an estimate just under 6 GiB, gives 4 GiB + 2 GiB
        // = 6 GiB.
        r.dataSize = wholeDataSize(r.data_length, estimate);
    }
    return r;
}
