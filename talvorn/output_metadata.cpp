// Broadcast record, string information and "umid" chunk of an output, as its info_level allows.
#include <cstring>

#include "dsp_context.h"

namespace talvorn {

// Asks for string types 1 to 15 in ascending order and skips those the file lacks. An absent or
// closed file gives an empty list.
StringList dsp_context::read_strings(const dspfile::SndfileHandle& file) {
    StringList strings;
    if (!file || !file->is_open()) return strings;
    for (int type = 1; type <= 15; ++type) {
        const char* text = file->get_string(type);
        if (text != nullptr) strings.push_back({text, type});
    }
    return strings;
}

// Each kind of metadata needs a higher info_level: broadcast info at 1, strings at 2 and the umid
// chunk at 3. A failure appends a message and makes the result false, but the later kinds are
// still attempted. An absent or closed output returns true.
bool dsp_context::write_output_metadata(int index) {
    OutputRecord& record = output(index);
    if (!record.file || !record.file->is_open()) return true;
    dspfile::SNDFILE_ref& file = *record.file;
    const std::string& path = record.path;
    const int level = info_level(index);
    bool ok = true;

    if (level >= 1 && record.bext) {
        if (file.command(SFC_SET_BROADCAST_INFO, &*record.bext, sizeof(SF_BROADCAST_INFO)) != SF_TRUE) {
            append_library_error("Could not add BWF info to output file \"" + path + "\".", "libsndfile",
                                 file.strerror());
            ok = false;
        }
    }

    if (level >= 2) {
        for (const StringEntry& entry : record.strings) {
            // An empty field (a zero-size INFO chunk, or one holding only its NUL) has nothing to
            // carry, and libsndfile refuses to write an empty string.
            if (entry.text.empty() || file.set_string(entry.type, entry.text.c_str()) == 0) continue;
            append_library_error("Could not add string info to output file \"" + path + "\".\nid= \"" +
                                     std::to_string(entry.type) + "\", \"" + entry.text + "\"\n\".",
                                 "libsndfile", file.strerror());
            ok = false;
        }
    }

    if (level >= 3 && record.umid) {
        // emplace replaces any chunk info stored in the record earlier. Its data points at
        // record.umid's own bytes.
        SF_CHUNK_INFO& chunk = record.chunk.emplace();
        std::memcpy(chunk.id, "umid", 4);
        chunk.id_size = 4;
        chunk.datalen = sizeof(UMID_CHUNK);
        chunk.data = record.umid->data;
        // Here set_chunk counts 0 as success, while command above is compared with SF_TRUE.
        if (file.set_chunk(&chunk) != 0) {
            append_library_error("Could not add 'umid' chunk data to file \"" + path + "\".", "libsndfile",
                                 file.strerror());
            ok = false;
        }
    }
    return ok;
}

}  // namespace talvorn
