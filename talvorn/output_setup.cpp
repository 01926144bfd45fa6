// Output set-up shared by the operations: descriptor, format, open, compression level and the
// channel map from a stored speaker mask.
#include <sndfile.h>

#include "channel_mask.h"
#include "dsp_context.h"
#include "output_channel_map.h"
#include "output_format.h"
#include "output_size.h"

namespace dsp {

namespace {

bool is_compressing_container(int format) {
    const int container = format & ~0xFFFF;
    return container == SF_FORMAT_FLAC || container == SF_FORMAT_OGG;
}

}  // namespace

bool dsp_context::set_up_output(int index, int channels, const audio_format& descriptor_source, output_role role,
                                const planned_length& length) {
    const bool has_sub_format = output_subformats.count(index) != 0;
    const bool keeps_own_descriptor = role == output_role::split || role == output_role::combine;

    if (!(keeps_own_descriptor && has_sub_format)) {
        if (output_descriptors.count(index) == 0) output_descriptors[index] = descriptor_source;
        output_descriptors[index].set_channels(channels);
    }
    audio_format& descriptor = output_descriptor(index);

    const std::string path = has_output(index) ? output_paths[static_cast<size_t>(index)] : std::string();
    if (has_sub_format) {
        // The sub-format names the encoding: it replaces the chosen one, container and byte order stay.
        const auto stored = output_sf_formats.find(index);
        const int base = stored == output_sf_formats.end() ? 0 : stored->second;
        output_sf_formats[index] = (base & ~SF_FORMAT_SUBMASK) | (output_subformats[index] & SF_FORMAT_SUBMASK);
    } else if (output_sf_formats.count(index) == 0) {
        output_sf_formats[index] = choose_output_format(extension_of(path), descriptor, -1, -1);
    }
    const int chosen = output_sf_formats[index];

    // Sound Designer 2 keeps a resource fork in a second file beside the one written, which the
    // set would leave under the temporary name.
    if ((chosen & SF_FORMAT_TYPEMASK) == SF_FORMAT_SD2) {
        open_outputs[index] = dspfile::SNDFILE_ref::refused("Sound Designer 2 files cannot be written.");
        return false;
    }
    const uint64_t data_bytes = planned_data_bytes(chosen, channels, planned_frames(length, descriptor.samplerate));
    const int format = format_for_size(chosen, data_bytes, riff_data_limit);
    if (format == 0) {
        open_outputs[index] = dspfile::SNDFILE_ref::refused(
            "The output would hold " + std::to_string(data_bytes) +
            " bytes of sample data, more than its container can hold; use .wav, .rf64, .w64, .caf or .flac.");
        return false;
    }

    dspfile::SNDFILE_handle& output = open_output(index, format, channels, descriptor.samplerate);
    if (!output || !output->is_open()) return false;

    if (is_compressing_container(format)) {
        double level = 1.0;
        output->command(SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }

    if (info_level(index) >= 4) {
        const auto mask = output_channel_masks.find(index);
        if (mask != output_channel_masks.end()) {
            std::vector<int> map(static_cast<size_t>(channels), SF_CHANNEL_MAP_INVALID);
            mask_to_channel_map(map.data(), static_cast<int>(map.size()), mask->second);
            write_channel_map(*this, index, map, role);
        }
    }
    return true;
}

}  // namespace dsp
