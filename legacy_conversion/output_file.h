// Output files that appear only when a job succeeds: the bytes go to a temporary file beside the
// target, which replaces the target on Commit. Any other ending removes the temporary, so a refused
// or failed job leaves no output file and never damages a file that already stood at the path.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "byte_stream.h"

namespace vantrel::legacy {

// True when the two paths name the same file: the same device and inode when both exist,
// otherwise the same normalised path. An output that is an input must be refused before writing.
bool IsSameFile(const std::string& a, const std::string& b);

class OutputFile {
public:
    explicit OutputFile(std::string target_path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; false when the folder cannot take it.
    bool Create();
    ByteStream& Stream() { return *stream_; }
    const std::string& TargetPath() const { return target_; }

    // Flushes and closes the temporary file (both checked) and renames it over the target.
    bool Commit();

private:
    friend bool CommitOutputs(std::initializer_list<OutputFile*> outputs);
    bool CloseTemporary();
    bool MoveIntoPlace();
    void Discard();

    std::string target_;
    std::string temporary_;
    std::unique_ptr<FileStream> stream_;
    bool committed_ = false;
};

// Commits several outputs as one: all are closed first, then renamed; when any step fails, every
// output of the group is removed again and the result is false.
bool CommitOutputs(std::initializer_list<OutputFile*> outputs);

}  // namespace vantrel::legacy
