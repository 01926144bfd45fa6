// Broadcast record, string information and "umid" chunk of an output, as its info_level allows.
#include <cstring>

#include "dsp_context.h"

namespace dsp {

string_list dsp_context::read_strings(const dspfile::SNDFILE_handle& file) {
    string_list strings;
    if (!file || !file->is_open()) return strings;
    for (int type = 1; type <= 15; ++type) {
        const char* text = sf_get_string(file->sndfile, type);
        if (text != nullptr) strings.push_back({text, type});
    }
    return strings;
}

bool dsp_context::write_output_metadata(int index, const string_list& strings) {
    auto found = open_outputs.find(index);
    if (found == open_outputs.end() || !found->second || !found->second->is_open()) return true;
    dspfile::SNDFILE_ref& output = *found->second;
    const std::string& path = output_paths[static_cast<size_t>(index)];
    const int level = info_level(index);
    bool ok = true;

    const auto bext = output_bext.find(index);
    if (level >= 1 && bext != output_bext.end()) {
        if (output.command(SFC_SET_BROADCAST_INFO, &bext->second, sizeof(SF_BROADCAST_INFO)) != SF_TRUE) {
            append_library_error("Could not add BWF info to output file \"" + path + "\".", "libsndfile",
                                 output.strerror());
            ok = false;
        }
    }

    if (level >= 2) {
        for (const string_entry& entry : strings) {
            if (output.set_string(entry.type, entry.text.c_str()) == 0) continue;
            append_library_error("Could not add string info to output file \"" + path + "\".\nid= \"" +
                                     std::to_string(entry.type) + "\", \"" + entry.text + "\"\n\".",
                                 "libsndfile", output.strerror());
            ok = false;
        }
    }

    const auto umid = output_umids.find(index);
    if (level >= 3 && umid != output_umids.end()) {
        SF_CHUNK_INFO chunk{};
        std::memcpy(chunk.id, "umid", 4);
        chunk.id_size = 4;
        chunk.datalen = sizeof(UMID_CHUNK);
        chunk.data = umid->second.data;
        output_chunks[index] = chunk;
        if (output.set_chunk(&output_chunks[index]) != 0) {
            append_library_error("Could not add 'umid' chunk data to file \"" + path + "\".", "libsndfile",
                                 output.strerror());
            ok = false;
        }
    }
    return ok;
}

}  // namespace dsp
