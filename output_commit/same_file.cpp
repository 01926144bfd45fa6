// Which file a path names: links followed, and two paths compared.
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "output_commit/output_set.h"

namespace output_commit {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit (ELOOP)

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
    if (a.empty() || b.empty()) return false;
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return comparable(follow_links(a)) == comparable(follow_links(b));
}

}  // namespace output_commit
