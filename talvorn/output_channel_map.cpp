/*
 * Helpers for the output-writing operations. They give the error prefix for each operation role,
 * read an input's libsndfile channel map, and write a map to an output fitted to its channel
 * count. They also check a map for a repeated position and refuse outputs that are the same file
 * as an input. Failed reads and writes are reported through the context's append_error and
 * append_library_error, each message starting with the role's prefix.
 */
#include "output_channel_map.h"

#include "output_commit/output_set.h"

namespace talvorn {

const char* operation_prefix(OutputRole role) {
    switch (role) {
        case OutputRole::split:
            return "do_split(): ";
        case OutputRole::combine:
            return "do_combine(): ";
        case OutputRole::convert:
            return "do_convert(): ";
        case OutputRole::inline_join:
            return "do_inline(): ";
    }
    // Reached only for a role outside the four named ones, which then gets no prefix.
    return "";
}

std::vector<int> read_channel_map(dspfile::SNDFILE_ref& file) {
    const int channels = file.channels();
    // An empty vector stands for no map: a closed file, no channels, or libsndfile refusing the
    // query.
    if (!file.is_open() || channels <= 0) return {};
    std::vector<int> map(static_cast<size_t>(channels), SF_CHANNEL_MAP_INVALID);
    if (file.command(SFC_GET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))) != SF_TRUE)
        return {};
    return map;
}

void write_channel_map(dsp_context& context, int index, const std::vector<int>& map, OutputRole role, bool quiet) {
    const OutputRecord& record = context.output(index);
    if (!record.file || !record.file->is_open()) return;
    dspfile::SNDFILE_ref& output = *record.file;
    // The map is fitted to the output's channel count, with extra entries dropped and missing ones
    // left invalid: a 2-entry map on a 4-channel output gives {m0, m1, INVALID, INVALID}.
    std::vector<int> sized(static_cast<size_t>(output.channels()), SF_CHANNEL_MAP_INVALID);
    for (size_t k = 0; k < sized.size() && k < map.size(); ++k) sized[k] = map[k];
    // An output without channels skips the call and goes to the error path.
    if (!sized.empty() &&
        output.command(SFC_SET_CHANNEL_MAP_INFO, sized.data(), static_cast<int>(sized.size() * sizeof(int))) == SF_TRUE)
        return;
    // quiet drops only the message; the map stays unset either way.
    if (quiet) return;
    context.append_library_error(
        std::string(operation_prefix(role)) + "Could not set channel mask \"" + record.path + "\".", "libsndfile",
        output.strerror(), false);
}

bool names_a_position_twice(const std::vector<int>& map) {
    // Every pair is compared once; invalid entries may repeat without counting as a clash.
    for (size_t k = 0; k < map.size(); ++k)
        for (size_t m = k + 1; m < map.size(); ++m)
            if (map[k] != SF_CHANNEL_MAP_INVALID && map[k] == map[m]) return true;
    return false;
}

bool wants_copied_channel_map(const dsp_context& context, int index) {
    // A copied map is wanted only at info level 4 or above, and only when the output has no
    // channel mask of its own.
    return context.info_level(index) >= 4 && !context.output(index).channel_mask;
}

bool outputs_clear_of_inputs(dsp_context& context, OutputRole role) {
    for (const OutputRecord& output : context.outputs) {
        for (const input_file& input : context.inputs) {
            // The first clashing pair ends the check with a single message, so any later clash
            // goes unreported.
            if (!output_commit::same_file(output.path, input.path)) continue;
            context.append_error(std::string(operation_prefix(role)) + "Output file \"" + output.path +
                                 "\" is the same file as input file \"" + input.path +
                                 "\"; writing it would destroy the input.\n");
            return false;
        }
    }
    return true;
}

void report_read_failure(dsp_context& context, const dspfile::SNDFILE_ref& input, const char* prefix) {
    context.append_library_error(std::string(prefix) + "Could not read input file \"" + input.path() + "\".",
                                 "libsndfile", input.read_error_text());
}

void report_write_failure(dsp_context& context, int index, const char* prefix) {
    const OutputRecord& record = context.output(index);
    // With no file the library text is empty.
    const std::string text = record.file ? record.file->strerror() : std::string();
    context.append_library_error(std::string(prefix) + "Could not write to output file \"" + record.path + "\".",
                                 "libsndfile", text);
}

}  // namespace talvorn
