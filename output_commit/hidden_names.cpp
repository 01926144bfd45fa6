/*
 * Builds and recognises the hidden names beside a target. hidden_name assembles
 * ".NAME.<tag>.<suffix>", cutting NAME so the whole name fits kNameMax. Each recogniser finds a
 * candidate tag with tag_before, then rebuilds the name with hidden_name and compares it byte for
 * byte, so only a name this code could have produced for that target matches. random_tag supplies
 * the tags.
 */
#include "hidden_names.h"

#include <atomic>
#include <cstdio>
#include <random>

namespace output_commit {

namespace {

constexpr std::string_view kTemporary = "part";
constexpr std::string_view kBackup = "keep";
constexpr std::string_view kRecord = "commit";

// Cuts a name to at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view cut_utf8(std::string_view name, std::size_t limit) {
    if (name.size() <= limit) return name;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

bool is_tag(std::string_view text) {
    if (text.size() != kTagLength) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The tag when `entry` ends in ".<tag>.<suffix>" with `suffix` starting at `at`.
std::optional<std::string_view> tag_before(std::string_view entry, std::size_t at) {
    // For ".a.0123456789.keep" the suffix starts at 14: entry[13] and entry[2] must be dots, and
    // the tag is entry[3..12]; requiring at >= 13 leaves at least the leading byte before the
    // first dot.
    if (at < kTagLength + 3 || entry[at - 1] != '.' || entry[at - 2 - kTagLength] != '.') return std::nullopt;
    const std::string_view tag = entry.substr(at - 1 - kTagLength, kTagLength);
    if (!is_tag(tag)) return std::nullopt;
    return tag;
}

}  // namespace

std::string random_tag() {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 generator{std::random_device{}()};
    char tag[16];
    // Eight hex digits from the generator and two from the low byte of a process-wide counter make
    // the 10 digits of kTagLength; two tags made fewer than 256 calls apart differ in their last
    // two digits even if the random parts match.
    std::snprintf(tag, sizeof tag, "%08x%02x", static_cast<unsigned>(generator()), counter++ & 0xffu);
    return tag;
}

std::string hidden_name(std::string_view target_name, std::string_view tag, std::string_view suffix) {
    const std::size_t tail = 1 + tag.size() + 1 + suffix.size();
    // With a 10-digit tag and "part", tail is 16 and room is 255 - 17 = 238, keeping one byte for
    // the leading dot.
    const std::size_t room = kNameMax > tail + 1 ? kNameMax - tail - 1 : 0;
    std::string name = ".";
    name += cut_utf8(target_name, room);
    name += '.';
    name += tag;
    name += '.';
    name += suffix;
    return name;
}

bool is_hidden_name_of(std::string_view entry, std::string_view target_name, HiddenKind kind) {
    if (!is_plain_name(entry)) return false;
    if (kind != HiddenKind::temporary) {
        const std::string_view suffix = kind == HiddenKind::backup ? kBackup : kRecord;
        if (entry.size() <= suffix.size() || !entry.ends_with(suffix)) return false;
        const auto tag = tag_before(entry, entry.size() - suffix.size());
        return tag && entry == hidden_name(target_name, *tag, suffix);
    }
    // A temporary's suffix is "part" or "part.EXT", and EXT may hold anything, ".part" included.
    for (std::size_t at = entry.find(kTemporary); at != std::string_view::npos; at = entry.find(kTemporary, at + 1)) {
        const std::string_view suffix = entry.substr(at);
        if (suffix.size() > kTemporary.size() && suffix[kTemporary.size()] != '.') continue;
        const auto tag = tag_before(entry, at);
        if (tag && entry == hidden_name(target_name, *tag, suffix)) return true;
    }
    return false;
}

bool is_temporary_name(std::string_view entry) {
    if (!is_plain_name(entry) || entry[0] != '.') return false;
    for (std::size_t at = entry.find(kTemporary); at != std::string_view::npos; at = entry.find(kTemporary, at + 1)) {
        const std::string_view suffix = entry.substr(at);
        if (suffix.size() > kTemporary.size() && suffix[kTemporary.size()] != '.') continue;
        const auto tag = tag_before(entry, at);
        if (!tag) continue;
        // ".NAME." before the tag (NAME is empty only for a target cut to nothing).
        const std::string_view name = entry.substr(1, at - kTagLength - 3);
        if (entry == hidden_name(name, *tag, suffix)) return true;
    }
    return false;
}

std::optional<std::string> record_tag(std::string_view entry) {
    // Twenty bytes is the shortest ".X.<tag>.commit"; only the shape is checked, not NAME against
    // any target.
    if (entry.size() < 2 + kTagLength + 2 + kRecord.size() || entry[0] != '.' || !entry.ends_with(kRecord))
        return std::nullopt;
    const auto tag = tag_before(entry, entry.size() - kRecord.size());
    if (!tag) return std::nullopt;
    return std::string(*tag);
}

std::optional<std::string> backup_target(std::string_view entry) {
    if (!is_plain_name(entry) || entry[0] != '.' || !entry.ends_with(kBackup)) return std::nullopt;
    const std::size_t at = entry.size() - kBackup.size();
    const auto tag = tag_before(entry, at);
    if (!tag || at < kTagLength + 3) return std::nullopt;
    const std::string_view name = entry.substr(1, at - kTagLength - 3);
    if (entry != hidden_name(name, *tag, kBackup)) return std::nullopt;
    return std::string(name);
}

bool is_plain_name(std::string_view name) {
    // The two-argument string_view keeps the NUL, which a plain literal would end at.
    return !name.empty() && name.size() <= kNameMax && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace output_commit
