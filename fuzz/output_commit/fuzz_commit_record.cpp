// Reads arbitrary bytes as a commit record, whole or damaged, and as a directory entry and a target
// name for the hidden-name matchers. A record that decodes names only plain names of our shapes in
// absolute folders and encodes back to the very bytes it came from; a name that matches is the one the
// layer would make for that target, and a temporary's name is told as one without its target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commit_record.h"
#include "hidden_names.h"

using namespace output_commit;

namespace {

void check_members(const CommitRecord& record) {
    for (const RecordMember& m : record.members) {
        if (m.folder.empty() || m.folder[0] != '/' || m.folder.find('\0') != std::string::npos) std::abort();
        if (!is_plain_name(m.target) || !is_plain_name(m.temporary)) std::abort();
        if (!is_hidden_name_of(m.temporary, m.target, HiddenKind::temporary)) std::abort();
        if (!m.backup.empty() && !is_hidden_name_of(m.backup, m.target, HiddenKind::backup)) std::abort();
        if (m.backup.empty() == m.backup_file.has_value()) std::abort();
    }
}

void check_record(std::string_view bytes) {
    // What a damaged record still gives is as plausible as a whole one, and is all of a whole one.
    const auto salvaged = decode_record(bytes, Checksum::ignored);
    if (salvaged) check_members(*salvaged);
    const auto record = decode_record(bytes);
    if (!record) return;
    if (!salvaged || !(*salvaged == *record)) std::abort();
    if (encode_record(*record) != bytes) std::abort();
    check_members(*record);
}

void check_name(std::string_view bytes) {
    const auto split = bytes.find('\0');
    if (split == std::string_view::npos) return;
    const std::string_view entry = bytes.substr(0, split), target = bytes.substr(split + 1);
    for (HiddenKind kind : {HiddenKind::temporary, HiddenKind::backup, HiddenKind::record}) {
        if (!is_hidden_name_of(entry, target, kind)) continue;
        // A plain target's hidden names are plain, hidden, and never the target itself.
        if (is_plain_name(target) && (!is_plain_name(entry) || entry[0] != '.' || entry == target)) std::abort();
    }
    // A temporary's name is told as one without its target, and is a plain hidden name.
    if (is_hidden_name_of(entry, target, HiddenKind::temporary) && !is_temporary_name(entry)) std::abort();
    if (is_temporary_name(entry) && (!is_plain_name(entry) || entry[0] != '.')) std::abort();
    if (const auto tag = record_tag(entry)) {
        if (tag->size() != kTagLength || entry.find(*tag) == entry.npos) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_record(bytes);
    check_name(bytes);
    return 0;
}
