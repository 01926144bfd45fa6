// A target that is another set's live temporary (the program hands its staging file to a library
// as the output) is written where it is: no temporary, backup, record or rename of its own, left to
// the set that owns it on failure. A left-over or foreign file of a hidden-looking name is replaced
// as any other target.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "child_process.h"
#include "file_text.h"
#include "output_commit/fault_injection.h"
#include "folder.h"
#include "output_commit/output_set.h"
#include "temp_dir.h"

namespace {

using commit_test::get;
using commit_test::put;

using output_commit::OutputSet;
namespace faults = output_commit::testing;

bool write_text(int fd, const std::string& text) {
    const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && done;
}

ino_t inode_of(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The one temporary beside L.wav in the folder.
std::string temporary_of_l(const fixture::TempDir& dir) {
    std::string found;
    for (const auto& name : dir.entries())
        if (name.starts_with(".L.wav.") && name.find(".part") != std::string::npos) found = dir / name;
    return found;
}

using HoldFunction = int (*)(const char*);

// The second copy of the layer, as libtalvorn.so holds one beside the program's.
HoldFunction second_copy() {
    static void* library = ::dlopen(SECOND_COPY, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<HoldFunction>(::dlsym(library, "hold_in_second_copy")) : nullptr;
}

// Whoever holds the target's name while the test's set writes it.
enum class Holder { another_set, second_copy, another_process, name_lock_only, no_one };

struct TargetCase {
    const char* name;
    Holder holder;
    std::string hidden_name;  // the target, for the holders that do not make a temporary of their own
    bool in_place;
};

const TargetCase kTargetCases[] = {
    {"LiveTemporaryOfAnotherSet", Holder::another_set, "", true},
    {"LiveTemporaryOfTheSecondCopy", Holder::second_copy, "", true},
    {"LiveTemporaryOfAnotherProcess", Holder::another_process, "", true},
    {"LeftOverTemporary", Holder::no_one, ".L.wav.0123456789.part.wav", false},
    {"LeftOverTemporaryWithoutExtension", Holder::no_one, ".L.wav.0123456789.part", false},
    // Held, but none of them is a temporary's name of ours.
    {"HeldBackup", Holder::name_lock_only, ".L.wav.0123456789.keep", false},
    {"HeldRecord", Holder::name_lock_only, ".L.wav.0123456789.commit", false},
    {"HeldNameWithATail", Holder::name_lock_only, ".L.wav.0123456789.part~", false},
    {"HeldNameWithUpperCaseTag", Holder::name_lock_only, ".L.wav.ABCDEF0123.part", false},
    {"HeldNameWithShortTag", Holder::name_lock_only, ".L.wav.012345678.part", false},
    {"HeldNameNotHidden", Holder::name_lock_only, "L.wav.0123456789.part", false},
    {"HeldPlainName", Holder::name_lock_only, "L.wav", false},
};

class TargetKind : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetKind, OnlyAnotherSetsLiveTemporaryIsWrittenInPlace) {
    const TargetCase& c = GetParam();
    fixture::TempDir dir;
    std::unique_ptr<OutputSet> owner;
    std::unique_ptr<commit_test::HeldChild> child;
    std::unique_ptr<output_commit::Folder> holder;
    std::string target;
    switch (c.holder) {
        case Holder::another_set:
            owner = std::make_unique<OutputSet>();
            ASSERT_EQ(owner->add(dir / "L.wav", "part.wav"), 0) << owner->error();
            ASSERT_TRUE(write_text(owner->take_fd(0), "unfinished"));
            target = owner->temporary_path(0);
            break;
        case Holder::second_copy:
            ASSERT_NE(second_copy(), nullptr) << ::dlerror();
            ASSERT_EQ(second_copy()((dir / "L.wav").c_str()), 0);
            target = temporary_of_l(dir);
            break;
        case Holder::another_process:
            child = std::make_unique<commit_test::HeldChild>(std::vector<std::string>{"hold", dir / "L.wav"});
            ASSERT_TRUE(child->ready());
            target = temporary_of_l(dir);
            break;
        case Holder::name_lock_only:
            holder = output_commit::Folder::open(dir.path().string());
            ASSERT_NE(holder, nullptr);
            holder->hold(c.hidden_name);
            [[fallthrough]];
        case Holder::no_one:
            target = dir / c.hidden_name;
            put(target, "unfinished");
            break;
    }
    ASSERT_FALSE(target.empty());
    ASSERT_EQ(get(target), "unfinished");
    const auto before = dir.entries();
    const ino_t file = inode_of(target);

    OutputSet writer;
    const int index = writer.add(target);
    ASSERT_EQ(index, 0) << writer.error();
    EXPECT_EQ(writer.temporary_path(0) == target, c.in_place) << writer.temporary_path(0);
    ASSERT_TRUE(write_text(writer.take_fd(0), "new"));
    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_EQ(get(target), "new");
    // In place: the same file, nothing made beside it. Otherwise replaced by a rename.
    EXPECT_EQ(inode_of(target) == file, c.in_place);
    EXPECT_EQ(dir.entries(), before);

    if (owner) {
        ASSERT_TRUE(owner->commit()) << owner->error();
        EXPECT_EQ(get(dir / "L.wav"), "new");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"L.wav"});
    }
    if (child) {
        EXPECT_EQ(child->let_go(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetKind, ::testing::ValuesIn(kTargetCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A set's own temporary is no other set's: named as a later target, it is the earlier output's file.
TEST(OwnTemporary, NamedAsALaterTargetIsRefused) {
    fixture::TempDir dir;
    OutputSet set;
    ASSERT_EQ(set.add(dir / "L.wav"), 0) << set.error();
    const std::string own = set.temporary_path(0);
    EXPECT_EQ(set.add(own), -1);
    EXPECT_EQ(set.error(), "The same file is named as two outputs");
    EXPECT_EQ(set.size(), 1u);
    ASSERT_TRUE(write_text(set.take_fd(0), "new"));
    ASSERT_TRUE(set.commit()) << set.error();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"L.wav"});
}

// A set that fails leaves the member it wrote in place to its owner, whatever else it had: its
// other targets are as they were, and the owner removes the file.
struct FailureCase {
    const char* name;
    std::function<void()> fault;  // set before the commit; none: the set is destroyed uncommitted
    bool next_job = false;        // an undo failed too: the next job naming the targets puts them back
};

class InPlaceFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    void TearDown() override { faults::clear_faults(); }
};

TEST_P(InPlaceFailure, LeavesTheLiveTemporaryToItsOwner) {
    fixture::TempDir dir;
    put(dir / "L.wav", "old L");
    put(dir / "M.wav", "old M");
    put(dir / "N.wav", "old N");
    auto owner = std::make_unique<OutputSet>();
    ASSERT_EQ(owner->add(dir / "L.wav", "part.wav"), 0) << owner->error();
    ::close(owner->take_fd(0));
    const std::string live = owner->temporary_path(0);
    {
        // The live temporary between two targets of the writer's own.
        OutputSet writer;
        ASSERT_EQ(writer.add(dir / "M.wav"), 0) << writer.error();
        ASSERT_EQ(writer.add(live), 1) << writer.error();
        ASSERT_EQ(writer.add(dir / "N.wav"), 2) << writer.error();
        ASSERT_EQ(writer.temporary_path(1), live);
        for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(write_text(writer.take_fd(i), "new " + std::to_string(i)));
        if (GetParam().fault) {
            GetParam().fault();
            EXPECT_FALSE(writer.commit());
            EXPECT_TRUE(writer.error().starts_with(std::strerror(EIO))) << writer.error();
        }
    }
    faults::clear_faults();
    if (GetParam().next_job) {
        OutputSet next;
        ASSERT_EQ(next.add(dir / "M.wav"), 0) << next.error();
        ASSERT_EQ(next.add(dir / "N.wav"), 1) << next.error();
    }
    EXPECT_EQ(get(dir / "M.wav"), "old M");
    EXPECT_EQ(get(dir / "N.wav"), "old N");
    EXPECT_TRUE(std::filesystem::exists(live)) << "the owner's file was removed by the writer";
    owner.reset();
    EXPECT_EQ(get(dir / "L.wav"), "old L");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"L.wav", "M.wav", "N.wav"}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InPlaceFailure,
    ::testing::Values(FailureCase{"NotCommitted", {}},
                      FailureCase{"FirstRenameFails", [] { faults::fail_call(faults::Call::rename, 1, EIO); }},
                      FailureCase{"SecondRenameFails", [] { faults::fail_call(faults::Call::rename, 2, EIO); }},
                      FailureCase{"SecondRenameAndItsUndoFail",
                                  [] { faults::fail_call(faults::Call::rename, 2, EIO, 2); }, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
