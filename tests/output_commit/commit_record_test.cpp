// The commit record's format: what is written reads back the same, and a record that is torn,
// tampered with or only almost right is refused, so it can never steer recovery.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "commit_record.h"

namespace {

using output_commit::CommitRecord;
using output_commit::decode_record;
using output_commit::encode_record;
using output_commit::FileId;
using output_commit::RecordMember;

// Derives every name and id from tag. With tag 2 and "R.wav", the temporary is
// ".R.wav.0000000002.part" and the backup is ".R.wav.0000000002.keep". The new file id ends in
// 1000+tag, and the old and backup file ids both end in 2000+tag, so they match.
RecordMember member(const std::string& folder, const std::string& target, std::uint64_t tag) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%010llx", static_cast<unsigned long long>(tag));
    RecordMember m;
    m.folder = folder;
    m.folder_id = {2049, 77};
    m.target = target;
    m.temporary = "." + target + "." + hex + ".part";
    m.backup = "." + target + "." + hex + ".keep";
    m.new_file = {2049, 1000 + tag};
    m.new_stamp = {4096 + tag, 1700000000, 999999999};
    m.old_file = FileId{2049, 2000 + tag};
    m.old_stamp = {tag, UINT64_MAX, 0};
    m.backup_file = FileId{2049, 2000 + tag};
    return m;
}

// The second member has no old file, so its backup name, old id, old stamp and backup id are all
// cleared together. Several refused cases below break exactly this agreement.
CommitRecord two_members() {
    RecordMember right = member("/data/takes", "R.wav", 2);
    right.backup.clear();
    right.old_file.reset();
    right.old_stamp = {};
    right.backup_file.reset();
    return {{member("/data/takes", "L.wav", 1), right}};
}

// The record's text re-signed, so that a test changes one thing and the checksum is still right.
std::string signed_text(std::string text) {
    // Cuts the text at the "end " line and hashes the remaining bytes one at a time (xor, then
    // multiply). It then appends "end " with the hash as 16 hex digits, so a test's one change is
    // not refused for its checksum.
    const auto end = text.rfind("end ");
    if (end != std::string::npos) text.resize(end);
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char line[32];
    std::snprintf(line, sizeof line, "end %016llx\n", static_cast<unsigned long long>(hash));
    return text + line;
}

// Replaces only the first occurrence, and records a test failure when from is absent. This way a
// case whose edit did not land cannot pass silently as refused.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Names holding a newline, a 200-byte name ending in two non-ASCII bytes, a ".part.WAV" temporary,
// zero folder ids and all-ones file ids must all round trip. Re-encoding the decoded record must
// also give the identical bytes.
TEST(CommitRecord, ReadsBackWhatWasWrittenWhateverBytesTheNamesHold) {
    CommitRecord odd = two_members();
    odd.members[0] = member("/a folder/with\nnew line", "take 1\n.part.wav", 3);
    odd.members[1] = member("/", std::string(200, 'x') + "\xc3\xa9", 4);
    odd.members[1].temporary = "." + odd.members[1].target + ".0000000004.part.WAV";
    odd.members[0].folder_id = {0, 0};
    odd.members[1].new_file = {UINT64_MAX, UINT64_MAX};
    for (const CommitRecord& record : {two_members(), odd}) {
        const std::string bytes = encode_record(record);
        const auto back = decode_record(bytes);
        ASSERT_TRUE(back.has_value()) << bytes;
        EXPECT_EQ(*back, record);
        EXPECT_EQ(encode_record(*back), bytes);
    }
}

// Every strict prefix, down to the empty string, must fail to decode yet still be recognised as
// this version. That tells a torn write apart from a record of another version or from an
// unrelated file such as "RIFF".
TEST(CommitRecord, ATornRecordIsRefusedAndKnownAsTorn) {
    const std::string bytes = encode_record(two_members());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(decode_record(bytes.substr(0, size)).has_value()) << size;
        EXPECT_TRUE(output_commit::is_this_version(bytes.substr(0, size))) << size;
    }
    EXPECT_FALSE(output_commit::is_this_version("vantrel output set 2\nmembers 1\n"));
    EXPECT_FALSE(output_commit::is_this_version("RIFF"));
}

// A damaged record is read, when asked, as far as its members are whole: each cut gives the members
// before it, a changed checksum all of them, and a member cut or made implausible ends the reading.
TEST(CommitRecord, ADamagedRecordGivesTheMembersReadWholeBeforeTheDamage) {
    using output_commit::Checksum;
    const CommitRecord record = two_members();
    const std::string bytes = encode_record(record);
    // second is where the second member's "folder " line starts, found after the first "kept "
    // line. A prefix shorter than that yields no whole member, a prefix up to "end " yields one,
    // and a longer one yields both.
    const std::size_t second = bytes.find("folder ", bytes.find("kept "));
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const auto back = decode_record(bytes.substr(0, size), Checksum::ignored);
        const std::size_t whole = size < second ? 0 : size < bytes.find("end ") ? 1 : 2;
        ASSERT_EQ(back ? back->members.size() : 0, whole) << size;
        for (std::size_t k = 0; k < whole; ++k) EXPECT_EQ(back->members[k], record.members[k]);
    }
    // With Checksum::ignored, a changed checksum line still gives back the whole record.
    const auto resigned = decode_record(replaced(bytes, "end ", "end 0"), Checksum::ignored);
    ASSERT_TRUE(resigned.has_value());
    EXPECT_EQ(*resigned, record);
    // A slash in the second target ends the reading before that member, leaving only the first.
    // The same slash in the first target leaves no member, so no value is returned.
    const auto one = decode_record(replaced(bytes, "target 5:R.wav", "target 5:R/wav"), Checksum::ignored);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->members, std::vector<RecordMember>{record.members[0]});
    EXPECT_FALSE(decode_record(replaced(bytes, "target 5:L.wav", "target 5:L/wav"), Checksum::ignored).has_value());
}

// Each case is a record that is right in every way but one, with a right checksum.
struct Wrong {
    const char* name;
    std::function<std::string()> bytes;
};

std::string with(const std::function<void(CommitRecord&)>& change) {
    CommitRecord record = two_members();
    change(record);
    return encode_record(record);
}

// Apart from the first two cases, each record is either re-signed with signed_text or encoded by
// with, so only its named flaw can cause the refusal. ChecksumOfOtherBytes changes a file id
// without re-signing, and BytesAfterTheEnd adds a newline after the end line.
const Wrong kWrongRecords[] = {
    {"ChecksumOfOtherBytes", [] { return replaced(encode_record(two_members()), "new 2049 1001 ", "new 2049 1002 "); }},
    {"BytesAfterTheEnd", [] { return encode_record(two_members()) + "\n"; }},
    {"AnotherVersion", [] { return signed_text(replaced(encode_record(two_members()), "set 1\n", "set 2\n")); }},
    {"NoMembers", [] { return with([](CommitRecord& r) { r.members.clear(); }); }},
    {"FewerMembersThanCounted",
     [] { return signed_text(replaced(encode_record(two_members()), "members 2\n", "members 3\n")); }},
    {"ANumberWithALeadingZero",
     [] { return signed_text(replaced(encode_record(two_members()), "new 2049 1001 ", "new 02049 1001 ")); }},
    {"ANumberBeyond64Bits",
     [] {
         // 18446744073709551616 is 2^64, one past the largest uint64_t.
         return signed_text(replaced(encode_record(two_members()), "new 2049 1001 ", "new 18446744073709551616 1 "));
     }},
    {"ALengthBeyondTheRecord",
     [] { return signed_text(replaced(encode_record(two_members()), "target 5:L.wav", "target 500:L.wav")); }},
    {"ALengthShortOfTheName",
     [] { return signed_text(replaced(encode_record(two_members()), "target 5:L.wav", "target 4:L.wav")); }},
    {"ARelativeFolder", [] { return with([](CommitRecord& r) { r.members[0].folder = "data/takes"; }); }},
    {"ATargetWithASlash", [] { return with([](CommitRecord& r) { r.members[0].target = "../L.wav"; }); }},
    {"ATargetThatIsTheFolderAbove", [] { return with([](CommitRecord& r) { r.members[1].target = ".."; }); }},
    {"ANulInAName", [] { return with([](CommitRecord& r) { r.members[1].target = std::string("R\0.wav", 6); }); }},
    {"ANulInTheFolder", [] { return with([](CommitRecord& r) { r.members[1].folder = std::string("/a\0b", 4); }); }},
    {"ATemporaryOfAnotherTarget",
     [] { return with([](CommitRecord& r) { r.members[1].temporary = ".L.wav.0000000002.part"; }); }},
    {"ATemporaryElsewhere",
     [] { return with([](CommitRecord& r) { r.members[1].temporary = "../.R.wav.0000000002.part"; }); }},
    {"ATemporaryThatIsTheTarget", [] { return with([](CommitRecord& r) { r.members[1].temporary = "R.wav"; }); }},
    {"ABackupOfAnotherTarget",
     [] { return with([](CommitRecord& r) { r.members[0].backup = ".R.wav.0000000001.keep"; }); }},
    {"ABackupNamedAsATemporary",
     [] { return with([](CommitRecord& r) { r.members[0].backup = ".L.wav.0000000001.part"; }); }},
    {"ABackupWithoutItsFile", [] { return with([](CommitRecord& r) { r.members[0].backup_file.reset(); }); }},
    {"ABackupFileWithoutAName", [] { return with([](CommitRecord& r) { r.members[0].backup.clear(); }); }},
    {"ABackupOfNoOldFile",
     [] {
         // The old file and stamp are cleared while the backup name and backup id stay, which
         // leaves a backup of no old file.
         return with([](CommitRecord& r) {
             r.members[0].old_file.reset();
             r.members[0].old_stamp = {};
         });
     }},
    {"ANewFileWithoutItsStamp",
     [] { return signed_text(replaced(encode_record(two_members()), "new 2049 1001 4097 ", "new 2049 1001 ")); }},
    {"OneTargetTwice", [] { return with([](CommitRecord& r) { r.members[1] = r.members[0]; }); }},
};

class WrongRecord : public ::testing::TestWithParam<Wrong> {};

// Each case is decoded without Checksum::ignored and must give no value.
TEST_P(WrongRecord, IsRefused) {
    const std::string bytes = GetParam().bytes();
    EXPECT_FALSE(decode_record(bytes).has_value()) << bytes;
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongRecord, ::testing::ValuesIn(kWrongRecords),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
