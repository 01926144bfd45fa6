// The outputs of one export, written through the shared commit layer: each output is a byte stream
// on a hidden temporary file beside its target. Commit closes them, reads every header back and
// puts them in place together; any other ending leaves every target as it was and no temporary.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "output_commit/output_set.h"

namespace legacy_conversion {

// The container the outputs hold, which decides how their headers are read back.
enum class OutputForm { riff, aiff };

class OutputFiles {
public:
    explicit OutputFiles(OutputForm form) : form_(form) {}

    // Checks the target and creates its temporary file. False, with nothing created for it, for
    // what an open for writing would refuse or what must not be replaced: a folder, a file the
    // caller may not write, a device or FIFO, or a target an earlier output of the set names.
    bool add(const std::string& target);
    ByteStream& stream(std::size_t i) { return *streams_[i]; }

    // Closes every output (checked), reads back each file's header and chunk layout against the
    // bytes written, then commits the set: all targets replaced, or none.
    bool commit();

private:
    OutputForm form_;
    output_commit::OutputSet set_;
    std::vector<std::unique_ptr<FileStream>> streams_;
};

}  // namespace legacy_conversion
