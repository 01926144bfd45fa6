#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantrel::legacy {

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    const bool a_exists = ::stat(a.c_str(), &sa) == 0;
    const bool b_exists = ::stat(b.c_str(), &sb) == 0;
    if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (a_exists != b_exists) return false;
    std::error_code ec;
    const auto ca = std::filesystem::weakly_canonical(a, ec);
    if (ec) return a == b;
    const auto cb = std::filesystem::weakly_canonical(b, ec);
    if (ec) return a == b;
    return ca == cb;
}

namespace {
constexpr std::size_t kNameMax = 255;  // bytes in one file name on the usual Linux file systems
}  // namespace

OutputFile::OutputFile(std::string target_path) : target_(std::move(target_path)) {}

OutputFile::~OutputFile() {
    if (!committed_) Discard();
}

bool OutputFile::Create() {
    if (stream_ || target_.empty()) return false;
    const std::filesystem::path target(target_);
    if (!target.has_filename()) return false;
    std::random_device device;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", device());
        // The target's name is cut so that the temporary name stays within the file-name limit.
        std::string stem = target.filename().string();
        stem.resize(std::min(stem.size(), kNameMax - 1 - std::strlen(suffix)));
        const std::filesystem::path candidate = target.parent_path() / ("." + stem + suffix);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        temporary_ = candidate.string();
        stream_ = FileStream::AdoptForWriting(fd);
        return true;
    }
    return false;
}

bool OutputFile::CloseTemporary() {
    if (!stream_) return false;
    const bool flushed = stream_->Flush();
    const bool closed = stream_->Close();
    return flushed && closed;
}

bool OutputFile::MoveIntoPlace() {
    if (temporary_.empty() || ::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    temporary_.clear();
    committed_ = true;
    return true;
}

void OutputFile::Discard() {
    stream_.reset();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::Commit() { return CommitOutputs({this}); }

namespace {

// Only a missing target or a regular file is replaced. A rename onto a folder fails, and finding
// that out after an earlier output of the group had replaced its target would leave that target
// neither old nor new; a device or FIFO (such as /dev/null) must never be swapped for a file.
bool RenameCanReplace(const std::string& target) {
    struct stat st {};
    return ::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

bool CommitOutputs(std::initializer_list<OutputFile*> outputs) {
    bool ok = true;
    for (OutputFile* out : outputs) ok = out->CloseTemporary() && ok;
    for (OutputFile* out : outputs) ok = ok && RenameCanReplace(out->target_);
    if (!ok) return false;  // the destructors remove the temporaries
    std::vector<OutputFile*> moved;
    for (OutputFile* out : outputs) {
        if (!out->MoveIntoPlace()) {
            for (OutputFile* done : moved) ::unlink(done->target_.c_str());
            return false;
        }
        moved.push_back(out);
    }
    return true;
}

}  // namespace vantrel::legacy
