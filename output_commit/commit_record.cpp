/*
 * Encodes a commit record, which lists the members of an output set with their folder, names and
 * file identities, as text, and decodes it back. encode_record writes a header line, a member
 * count, each member's fields in a fixed order, and a closing line holding a hash of every byte
 * before it. decode_record walks the same order through Reader, which accepts only the exact
 * spelling encode_record produces. It checks each member for plausibility and against duplicates,
 * then checks the hash. With Checksum::ignored it returns whatever whole members precede any
 * damage.
 */
#include "commit_record.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "hidden_names.h"

namespace output_commit {

namespace {

constexpr std::string_view kHeader = "vantrel output set 1\n";
constexpr std::size_t kMaxPath = 4096;

// This is 64-bit FNV-1a: each byte is XORed into the hash, which is then multiplied by the FNV
// prime.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// The value is length-prefixed, so it may hold spaces or newlines: a target "a b" becomes "target
// 3:a b" followed by a newline.
void put_field(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += ' ';
    out += std::to_string(value.size());
    out += ':';
    out += value;
    out += '\n';
}

// Writes " none" for an absent id, or else the device and inode, followed by size, seconds and
// nanoseconds when a stamp is given, e.g. "new 2049 131 4096 17 5".
void put_id(std::string& out, std::string_view key, const std::optional<FileId>& id, const FileStamp* stamp = nullptr) {
    out += key;
    if (!id) {
        out += " none\n";
        return;
    }
    for (std::uint64_t n : {id->dev, id->ino}) out += ' ' + std::to_string(n);
    if (stamp)
        for (std::uint64_t n : {stamp->size, stamp->seconds, stamp->nanoseconds}) out += ' ' + std::to_string(n);
    out += '\n';
}

// Reads a record front to back; every step fails on anything but the one expected spelling.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool literal(std::string_view text) {
        if (!rest_.starts_with(text)) return false;
        rest_.remove_prefix(text.size());
        return true;
    }
    bool number(std::uint64_t& value) {
        std::size_t digits = 0;
        while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') ++digits;
        // Leading zeros are refused, so each value has one spelling: "0" reads, but "07" does not.
        if (digits == 0 || (digits > 1 && rest_[0] == '0')) return false;
        const char* const first = rest_.begin();
        const auto [end, error] = std::from_chars(first, first + digits, value);
        // from_chars fails on a value too large for 64 bits, which rejects the record.
        if (error != std::errc() || end != first + digits) return false;
        rest_.remove_prefix(digits);
        return true;
    }
    bool field(std::string_view key, std::string& value, std::size_t limit) {
        std::uint64_t length = 0;
        if (!literal(key) || !literal(" ") || !number(length) || !literal(":")) return false;
        // The length must leave at least one byte after the value, for the closing newline checked
        // below.
        if (length > limit || length >= rest_.size()) return false;
        value.assign(rest_.substr(0, static_cast<std::size_t>(length)));
        rest_.remove_prefix(static_cast<std::size_t>(length));
        return literal("\n");
    }
    // " <dev> <ino>", then " <size> <s> <ns>" when a stamp is asked for.
    bool numbers(FileId& id, FileStamp* stamp) {
        if (!literal(" ") || !number(id.dev) || !literal(" ") || !number(id.ino)) return false;
        if (stamp && !(literal(" ") && number(stamp->size) && literal(" ") && number(stamp->seconds) && literal(" ") &&
                       number(stamp->nanoseconds)))
            return false;
        return literal("\n");
    }
    bool id(std::string_view key, FileId& id, FileStamp* stamp = nullptr) { return literal(key) && numbers(id, stamp); }
    bool optional_id(std::string_view key, std::optional<FileId>& id, FileStamp* stamp = nullptr) {
        if (!literal(key)) return false;
        // Tried before the numbers, because " none" cannot parse as a number.
        if (literal(" none\n")) return true;
        FileId found;
        if (!numbers(found, stamp)) return false;
        id = found;
        return true;
    }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

bool plausible(const RecordMember& m) {
    // The folder must be an absolute path with no NUL byte.
    if (m.folder.empty() || m.folder[0] != '/' || m.folder.find('\0') != std::string::npos) return false;
    if (!is_plain_name(m.target) || !is_plain_name(m.temporary)) return false;
    if (!is_hidden_name_of(m.temporary, m.target, HiddenKind::temporary)) return false;
    // A backup name and a kept file id must appear together or not at all.
    if (m.backup.empty() != !m.backup_file.has_value()) return false;
    if (!m.backup.empty() && (!is_plain_name(m.backup) || !is_hidden_name_of(m.backup, m.target, HiddenKind::backup)))
        return false;
    // A backup keeps an old file: none without one.
    return !m.backup_file || m.old_file;
}

}  // namespace

std::string encode_record(const CommitRecord& record) {
    std::string out(kHeader);
    out += "members " + std::to_string(record.members.size()) + "\n";
    for (const auto& m : record.members) {
        put_field(out, "folder", m.folder);
        put_id(out, "folder-id", m.folder_id);
        put_field(out, "target", m.target);
        put_field(out, "temporary", m.temporary);
        if (m.backup.empty())
            out += "backup none\n";
        else
            put_field(out, "backup", m.backup);
        put_id(out, "new", m.new_file, &m.new_stamp);
        put_id(out, "old", m.old_file, &m.old_stamp);
        put_id(out, "kept", m.backup_file);
    }
    char end[32];
    std::snprintf(end, sizeof end, "end %016llx\n", static_cast<unsigned long long>(fnv1a(out)));
    return out + end;
}

namespace {

// Reads one member; false on anything but the one expected spelling of a plausible member.
bool read_member(Reader& in, RecordMember& m) {
    // Fields are read in exactly the order encode_record writes them.
    if (!in.field("folder", m.folder, kMaxPath) || !in.id("folder-id", m.folder_id) ||
        !in.field("target", m.target, kNameMax) || !in.field("temporary", m.temporary, kNameMax))
        return false;
    if (!in.literal("backup none\n") && !in.field("backup", m.backup, kNameMax)) return false;
    if (!in.id("new", m.new_file, &m.new_stamp)) return false;
    if (!in.optional_id("old", m.old_file, &m.old_stamp) || !in.optional_id("kept", m.backup_file)) return false;
    return plausible(m);
}

}  // namespace

std::optional<CommitRecord> decode_record(std::string_view bytes, Checksum checksum) {
    // The size limit is checked before any parsing.
    if (bytes.size() > kMaxRecordBytes) return std::nullopt;
    Reader in(bytes);
    std::uint64_t count = 0;
    if (!in.literal(kHeader) || !in.literal("members ") || !in.number(count) || !in.literal("\n")) return std::nullopt;
    // A record with no members is refused.
    if (count == 0 || count > kMaxRecordMembers) return std::nullopt;
    CommitRecord record;
    for (std::uint64_t k = 0; k < count; ++k) {
        RecordMember m;
        bool fits = read_member(in, m);
        // Two members with the same folder id and target make the record invalid.
        for (const auto& earlier : record.members)
            fits = fits && !(earlier.folder_id == m.folder_id && earlier.target == m.target);
        if (!fits) {
            // What is left of a damaged record: the members read whole before the damage.
            if (checksum == Checksum::ignored && !record.members.empty()) return record;
            return std::nullopt;
        }
        record.members.push_back(std::move(m));
    }
    if (checksum == Checksum::ignored) return record;
    // Counts the bytes consumed by the header and members, which is exactly what the hash in the
    // end line covers.
    const std::size_t checked = bytes.size() - in.rest().size();
    char end[32];
    std::snprintf(end, sizeof end, "end %016llx\n", static_cast<unsigned long long>(fnv1a(bytes.substr(0, checked))));
    // A differing hash, or any byte after the end line, rejects the whole record.
    if (in.rest() != end) return std::nullopt;
    return record;
}

// Also true for bytes cut short inside the header line, so a record that was only partly written
// still counts as this version.
bool is_this_version(std::string_view bytes) { return bytes.starts_with(kHeader) || kHeader.starts_with(bytes); }

}  // namespace output_commit
