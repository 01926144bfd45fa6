#include "staged_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "mux_error.h"

namespace norvelle {
namespace {

std::string temporary_beside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target);
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%llx.%u.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(stamp), counter++);
    // Hidden, in the same folder, so the final rename stays on one file system. The suffix makes
    // the name unique, so the target's name may be cut to keep within the file system's limit.
    constexpr std::size_t kNameMax = 255;
    std::string name = path.filename().string();
    name.resize(std::min(name.size(), kNameMax - 1 - std::strlen(suffix)));
    return (path.parent_path() / ("." + name + suffix)).string();
}

}  // namespace

StagedOutput::StagedOutput(std::string target) : target_(std::move(target)), temporary_(temporary_beside(target_)) {}

StagedOutput::~StagedOutput() {
    if (!committed_) ::unlink(temporary_.c_str());
}

void StagedOutput::commit() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw MuxError("cannot rename \"" + temporary_ + "\" to \"" + target_ + "\": " + std::strerror(errno));
    committed_ = true;
}

void refuse_output_over_inputs(const std::string& output, const std::string& wav, const std::string& master) {
    struct stat out {};
    if (::stat(output.c_str(), &out) != 0) return;  // nothing there yet
    for (const std::string* input : {&wav, &master}) {
        struct stat in {};
        if (::stat(input->c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            throw MuxError("output file \"" + output + "\" is the same file as input \"" + *input + "\"");
    }
    if (!S_ISREG(out.st_mode)) throw MuxError("output path \"" + output + "\" is not a regular file");
}

}  // namespace norvelle
