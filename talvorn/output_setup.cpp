// Output set-up shared by the operations: descriptor, format, open, compression level and the
// channel map from a stored speaker mask.
#include <sndfile.h>

#include "channel_mask.h"
#include "dsp_context.h"
#include "output_channel_map.h"
#include "output_format.h"
#include "output_size.h"

namespace talvorn {

namespace {

bool is_compressing_container(int format) {
    const int container = format & ~SF_FORMAT_SUBMASK;
    return container == SF_FORMAT_FLAC || container == SF_FORMAT_OGG;
}

}  // namespace

bool dsp_context::set_up_output(int index, int channels, const audio_format& descriptor_source, OutputRole role,
                                const PlannedLength& length) {
    OutputRecord& record = output(index);
    const bool has_sub_format = record.sub_format.has_value();
    const bool keeps_own_descriptor = role == OutputRole::split || role == OutputRole::combine;

    if (!(keeps_own_descriptor && has_sub_format)) {
        if (!record.descriptor) record.descriptor = descriptor_source;
        record.descriptor->set_channels(channels);
    }
    audio_format& descriptor = output_descriptor(index);

    if (has_sub_format) {
        // The sub-format names the encoding: it replaces the chosen one, container and byte order stay.
        const int base = record.sf_format.value_or(0);
        record.sf_format = (base & ~SF_FORMAT_SUBMASK) | (*record.sub_format & SF_FORMAT_SUBMASK);
    } else if (!record.sf_format) {
        record.sf_format = choose_output_format(extension_of(record.path), descriptor, -1, -1);
    }
    int chosen = *record.sf_format;

    // Sound Designer 2 keeps a resource fork in a second file beside the one written, which the
    // set would leave under the temporary name.
    if ((chosen & SF_FORMAT_TYPEMASK) == SF_FORMAT_SD2) {
        record.file = dspfile::SNDFILE_ref::refused("Sound Designer 2 files cannot be written.");
        return false;
    }
    const uint64_t frames = planned_frames(length, descriptor.samplerate);
    if (alac_table_may_overflow(chosen, channels, frames)) {
        // The encoding order goes on past ALAC, in the same container, for a file libsndfile's ALAC
        // writer could not close safely.
        record.sf_format = chosen =
            choose_output_format(extension_of(record.path), descriptor, -1, chosen & SF_FORMAT_TYPEMASK, true) |
            (chosen & SF_FORMAT_ENDMASK);
    }
    const uint64_t data_bytes = planned_data_bytes(chosen, channels, frames);
    const int format = format_for_size(chosen, data_bytes, riff_data_limit);
    if (format == 0) {
        record.file = dspfile::SNDFILE_ref::refused(
            "The output would hold " + std::to_string(data_bytes) +
            " bytes of sample data, more than its container can hold; use .wav, .rf64, .w64, .caf or .flac.");
        return false;
    }

    dspfile::SndfileHandle& file = open_output(index, format, channels, descriptor.samplerate);
    if (!file || !file->is_open()) return false;

    if (is_compressing_container(format)) {
        double level = 1.0;
        file->command(SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }

    if (info_level(index) >= 4) {
        if (record.channel_mask) {
            std::vector<int> map(static_cast<size_t>(channels), SF_CHANNEL_MAP_INVALID);
            mask_to_channel_map(map.data(), static_cast<int>(map.size()), *record.channel_mask);
            write_channel_map(*this, index, map, role);
        }
    }
    return true;
}

}  // namespace talvorn
