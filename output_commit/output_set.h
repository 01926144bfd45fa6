// The outputs of one job, written beside their targets and put in place together or not at all.
//
// Every output is written under a short hidden temporary name in its target's folder (so the final
// rename stays on one file system). Nothing at a target changes until commit(), which is called
// only once every output was written, closed and read back. When a later rename of a set fails,
// the targets already replaced are put back from hard links kept until the whole set stands.
// A set that is destroyed without a successful commit removes every temporary file it made.
//
// Before anything is written, add() refuses what a plain open for writing would refuse or what
// would lose data: a folder, a target the caller may not write (a read-only or foreign file), a
// device or pipe, and a second output naming the same file as an earlier one. A symbolic link is
// followed: the file it names is replaced and the link stays. A replaced file keeps its mode, and
// its owner and group where the process may set them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace output_commit {

class OutputSet {
public:
    OutputSet() = default;
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Checks target and creates its temporary file. Returns the member's index, or -1 with error()
    // telling why (the text an open would give, such as "Permission denied"). A failed add leaves
    // the members added so far as they were. The temporary name ends in `suffix`; a writer that
    // picks its format from the name's extension passes one that keeps it (e.g. "part.wav").
    int add(const std::string& target, const char* suffix = "part");

    std::size_t size() const { return members_.size(); }
    // Where member i's bytes go until the commit.
    const std::string& temporary_path(std::size_t i) const { return members_[i].temporary; }
    // The file the commit replaces: the target with its symbolic links followed.
    const std::string& final_path(std::size_t i) const { return members_[i].final_path; }
    // The path the caller asked for.
    const std::string& target(std::size_t i) const { return members_[i].target; }
    // The temporary file's descriptor, open for writing. The caller who takes it closes it (and
    // checks that close); a descriptor not taken is closed, checked, by commit().
    int take_fd(std::size_t i);

    // Puts every member in place, or none. False with error() when anything failed; the targets
    // are then as they were and no temporary file is left.
    bool commit();
    // Removes every temporary file now; the targets stay as they were.
    void discard();

    const std::string& error() const { return error_; }
    // The member error() is about, or -1 when it concerns the whole set.
    int error_member() const { return error_member_; }

private:
    struct Member {
        std::string target;
        std::string final_path;
        std::string temporary;
        std::string keep;  // hard link to the replaced file while the set is committed
        int fd = -1;
        bool replaced = false;
        bool existed = false;
    };
    bool fail(int member, std::string text);
    void roll_back(std::size_t replaced_count);

    std::vector<Member> members_;
    std::string error_;
    int error_member_ = -1;
    bool committed_ = false;
};

// The file a path names once its symbolic links are followed (the path itself when it is no link).
// A link to a file that does not exist yet gives the path the link points to.
std::string follow_links(const std::string& path);

// True when both paths name one file: the same path after links are followed, or the same device
// and inode.
bool same_file(const std::string& a, const std::string& b);

// A recognisable hidden name beside target that fits the file-name limit:
// ".NAME.<random>.<suffix>". Only the name is made; nothing is created.
std::string hidden_name_beside(const std::string& target, const char* suffix);

}  // namespace output_commit
