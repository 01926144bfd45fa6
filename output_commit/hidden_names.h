// The names of the commit layer's hidden files beside a target, ".NAME.<tag>.<suffix>": NAME is the
// target's file name, cut (at a whole UTF-8 character) so that the whole name fits the file-name
// limit, and the tag is 10 lower-case hex digits. The suffix tells the kind: "part" (or "part.EXT")
// for a temporary file, "keep" for a backup of a replaced file, "commit" for a set's record.
// Recognising a name is exact: only a name this layer could have made for that target matches.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace output_commit {

constexpr std::size_t kNameMax = 255;  // bytes in one file name on the usual Linux file systems
constexpr std::size_t kTagLength = 10;

enum class HiddenKind { temporary, backup, record };

// A fresh random tag.
std::string random_tag();

// ".NAME.<tag>.<suffix>" for a target's file name (not a path).
std::string hidden_name(std::string_view target_name, std::string_view tag, std::string_view suffix);

// True when `entry` is a name this layer makes for `target_name`, of that kind, with any tag.
bool is_hidden_name_of(std::string_view entry, std::string_view target_name, HiddenKind kind);

// True when `entry` is a temporary's name this layer makes for some target, ".NAME.<tag>.part" or
// ".NAME.<tag>.part.EXT": exactly when is_hidden_name_of(entry, target, temporary) for some target.
bool is_temporary_name(std::string_view entry);

// The NAME of a backup's name ".NAME.<tag>.keep" this layer makes for some target (the target's
// file name, or its start where the name was cut to fit); nothing for any other name.
std::optional<std::string> backup_target(std::string_view entry);

// The tag of a name shaped as a record of any target, ".X.<tag>.commit"; nothing otherwise.
std::optional<std::string> record_tag(std::string_view entry);

// A plain file name: not empty, no '/', no NUL, not "." or "..", within the file-name limit.
bool is_plain_name(std::string_view name);

}  // namespace output_commit
