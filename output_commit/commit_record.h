// A set's commit record: written and synced beside its targets (one copy in each folder the set
// touches) before the first rename, removed after the last, so that the next job in one of those
// folders can tell, by device and inode, whether each target holds its old or its new file.
//
// The format is text with length-prefixed names (a name may hold any byte but '/' and NUL):
//   vantrel output set 1
//   members N
//   folder <length>:<absolute path>          once per member, in this order:
//   folder-id <dev> <ino>
//   target <length>:<name>                  names in that folder
//   temporary <length>:<name>
//   backup <length>:<name> | backup none
//   new <dev> <ino> <size> <s> <ns>          the temporary's file, which the commit puts in place,
//                                            with its size and modification time
//   old <dev> <ino> <size> <s> <ns> | old none   the target's file before the commit
//   kept <dev> <ino> | kept none             the backup's file (the old one, or its copy, which
//                                            has the old one's size and modification time)
//   end <16 hex digits>                      FNV-1a 64 of every byte before "end"
// Each line ends in '\n'; numbers are decimal without leading zeros. Decoding is strict (one
// spelling per record, so encode(decode(x)) == x) and refuses anything else: a torn write, a
// name that is not a plain name of our shape for its target, a path that is not absolute.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folder.h"

namespace output_commit {

struct RecordMember {
    std::string folder;  // absolute path of the target's folder when the set was committed
    FileId folder_id;
    std::string target;
    std::string temporary;
    std::string backup;  // empty when the target had no file to keep
    FileId new_file;
    FileStamp new_stamp;
    std::optional<FileId> old_file;
    FileStamp old_stamp;  // when there is an old file
    std::optional<FileId> backup_file;
    friend bool operator==(const RecordMember&, const RecordMember&) = default;
};

struct CommitRecord {
    std::vector<RecordMember> members;
    friend bool operator==(const CommitRecord&, const CommitRecord&) = default;
};

constexpr std::size_t kMaxRecordBytes = 1 << 20;
constexpr std::size_t kMaxRecordMembers = 4096;

std::string encode_record(const CommitRecord& record);
// A record whose checksum does not match was damaged after it was written (a disk error, a bad
// copy, a cut): `ignored` still reads the members before the damage, every one as strictly as ever,
// for a recovery that only puts old files back where every identity still matches.
enum class Checksum { required, ignored };
std::optional<CommitRecord> decode_record(std::string_view bytes, Checksum checksum = Checksum::required);
// True for the bytes of a record of this format's version, whole or torn (its first bytes), as
// opposed to another version's or anyone else's file.
bool is_this_version(std::string_view bytes);

}  // namespace output_commit
