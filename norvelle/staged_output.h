// The output is written to a temporary file beside the target and renamed over it only when
// the run succeeds; on every other way out the temporary file is removed and whatever stood at
// the target stays untouched.
#pragma once

#include <string>

namespace norvelle {

class StagedOutput {
public:
    explicit StagedOutput(std::string target);
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    ~StagedOutput();

    const std::string& temporary_path() const { return temporary_; }
    // Renames the finished temporary file over the target; throws MuxError when it cannot.
    void commit();

private:
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

// Throws MuxError when `output` already names the same file (device and inode) as an input, or
// names something other than a regular file.
void refuse_output_over_inputs(const std::string& output, const std::string& wav, const std::string& master);

}  // namespace norvelle
