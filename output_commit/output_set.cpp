#include "output_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "fault_injection.h"

namespace output_commit {
namespace testing {
namespace {
struct Fault {
    std::atomic<int> countdown{0};
    std::atomic<int> err{0};
};
Fault faults[4];
}  // namespace

void fail_call(Call call, int nth, int err) {
    auto& fault = faults[static_cast<int>(call)];
    fault.err = err;
    fault.countdown = nth;
}

void clear_faults() {
    for (auto& fault : faults) fault.countdown = 0;
}

// True (with errno set) when the test asked this call to fail.
bool injected(Call call) {
    auto& fault = faults[static_cast<int>(call)];
    if (fault.countdown <= 0) return false;
    if (--fault.countdown != 0) return false;
    errno = fault.err;
    return true;
}
}  // namespace testing

namespace {

using testing::Call;
using testing::injected;

constexpr std::size_t kNameMax = 255;  // bytes in one file name on the usual Linux file systems
constexpr int kMaxLinkHops = 40;       // as the kernel's own limit (ELOOP)

int create_exclusive(const std::string& path) {
    if (injected(Call::create)) return -1;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
int link_file(const std::string& from, const std::string& to) {
    return injected(Call::link) ? -1 : ::link(from.c_str(), to.c_str());
}
int rename_file(const std::string& from, const std::string& to) {
    return injected(Call::rename) ? -1 : ::rename(from.c_str(), to.c_str());
}
int close_fd(int fd) {
    if (injected(Call::close)) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return ::close(fd);
}

std::string text_of(int error) { return std::strerror(error); }

// Cuts a name to at most `limit` bytes without splitting a UTF-8 sequence.
std::string cut_utf8(std::string name, std::size_t limit) {
    if (name.size() <= limit) return name;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
    return name;
}

// A path that names the same file however it was spelled, for files that do not exist yet.
std::string comparable(const std::string& path) {
    std::error_code ec;
    auto normal = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::filesystem::path(path).lexically_normal().string() : normal.string();
}

}  // namespace

std::string follow_links(const std::string& path) {
    std::filesystem::path current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
        std::error_code ec;
        auto next = std::filesystem::read_symlink(current, ec);
        if (ec) break;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return comparable(follow_links(a)) == comparable(follow_links(b));
}

std::string hidden_name_beside(const std::string& target, const char* suffix) {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 generator{std::random_device{}()};
    char tail[48];
    std::snprintf(tail, sizeof tail, ".%08x%02x.%s", static_cast<unsigned>(generator()), counter++ & 0xffu, suffix);
    std::filesystem::path path(target);
    std::string name = cut_utf8(path.filename().string(), kNameMax - 1 - std::strlen(tail));
    return (path.parent_path() / ("." + name + tail)).string();
}

OutputSet::~OutputSet() { discard(); }

bool OutputSet::fail(int member, std::string text) {
    error_member_ = member;
    error_ = std::move(text);
    return false;
}

int OutputSet::add(const std::string& target, const char* suffix) {
    const int index = static_cast<int>(members_.size());
    if (target.empty()) return fail(index, text_of(ENOENT)), -1;
    Member member;
    member.target = target;
    member.final_path = follow_links(target);
    if (std::filesystem::path(member.final_path).filename().empty()) return fail(index, text_of(EISDIR)), -1;

    struct stat existing {};
    if (::stat(member.final_path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return fail(index, text_of(EISDIR)), -1;
        if (!S_ISREG(existing.st_mode)) return fail(index, "Not a regular file"), -1;
        // What an open for writing would answer: a rename would replace even a file we may not write.
        if (::faccessat(AT_FDCWD, member.final_path.c_str(), W_OK, AT_EACCESS) != 0)
            return fail(index, text_of(errno)), -1;
        member.existed = true;
    }
    for (const auto& earlier : members_)
        if (same_file(earlier.final_path, member.final_path))
            return fail(index, "The same file is named as two outputs"), -1;

    // Room first: once the temporary file exists, nothing may fail before it is recorded.
    members_.reserve(members_.size() + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        member.temporary = hidden_name_beside(member.final_path, suffix);
        member.fd = create_exclusive(member.temporary);
        if (member.fd >= 0) break;
        if (errno != EEXIST) return fail(index, text_of(errno)), -1;
    }
    if (member.fd < 0) return fail(index, text_of(EEXIST)), -1;
    members_.push_back(std::move(member));
    return index;
}

int OutputSet::take_fd(std::size_t i) {
    int fd = members_[i].fd;
    members_[i].fd = -1;
    return fd;
}

void OutputSet::discard() {
    for (auto& member : members_) {
        if (member.fd >= 0) ::close(member.fd);
        member.fd = -1;
        if (!committed_ && !member.temporary.empty()) ::unlink(member.temporary.c_str());
        if (!member.keep.empty()) ::unlink(member.keep.c_str());
        member.keep.clear();
    }
    if (!committed_) members_.clear();
}

void OutputSet::roll_back(std::size_t replaced_count) {
    for (std::size_t j = replaced_count; j-- > 0;) {
        auto& member = members_[j];
        if (!member.replaced) continue;
        if (!member.keep.empty()) {
            if (::rename(member.keep.c_str(), member.final_path.c_str()) == 0) member.keep.clear();
        } else if (!member.existed) {
            ::unlink(member.final_path.c_str());
        }
        member.replaced = false;
    }
}

bool OutputSet::commit() {
    if (committed_) return true;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        auto& member = members_[i];
        if (member.fd < 0) continue;
        int fd = member.fd;
        member.fd = -1;
        if (close_fd(fd) != 0) {
            fail(static_cast<int>(i), text_of(errno));
            discard();
            return false;
        }
    }

    // A replaced file keeps its owner, group and mode (chown first: it may clear set-id bits).
    for (auto& member : members_) {
        struct stat existing {};
        if (::stat(member.final_path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) continue;
        if (::chown(member.temporary.c_str(), existing.st_uid, existing.st_gid) != 0)
            (void)!::chown(member.temporary.c_str(), static_cast<uid_t>(-1), existing.st_gid);
        ::chmod(member.temporary.c_str(), existing.st_mode & 07777);
    }

    const bool several = members_.size() > 1;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        auto& member = members_[i];
        bool moved_away = false;
        struct stat existing {};
        member.existed = ::lstat(member.final_path.c_str(), &existing) == 0;
        if (several && member.existed) {
            // Keep the file being replaced until the whole set stands. Where the file system has no
            // hard links it is moved aside instead, and moved back if its own rename fails.
            for (int attempt = 0; attempt < 16 && member.keep.empty(); ++attempt) {
                auto keep = hidden_name_beside(member.final_path, "keep");
                if (link_file(member.final_path, keep) == 0) {
                    member.keep = keep;
                } else if (errno != EEXIST) {
                    if (rename_file(member.final_path, keep) != 0) {
                        fail(static_cast<int>(i), text_of(errno));
                        roll_back(i);
                        discard();
                        return false;
                    }
                    member.keep = keep;
                    moved_away = true;
                }
            }
        }
        if (rename_file(member.temporary, member.final_path) != 0) {
            fail(static_cast<int>(i), text_of(errno));
            if (moved_away && ::rename(member.keep.c_str(), member.final_path.c_str()) == 0) member.keep.clear();
            roll_back(i);
            discard();
            return false;
        }
        member.replaced = true;
    }
    committed_ = true;
    discard();  // only the kept links remain to be removed
    return true;
}

}  // namespace output_commit
