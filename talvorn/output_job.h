// The outputs of one operation as one set: every output is written under a hidden temporary name
// beside its target, and the targets change only when every output was written, closed and read
// back. An operation that ends any other way (an early return, an exception) leaves every target
// as it was and no temporary file.
#pragma once

#include <vector>

#include "dsp_context.h"

namespace talvorn {

class OutputJob {
public:
    OutputJob(dsp_context& context, OutputRole role);
    // Discards the set unless finish() ran.
    ~OutputJob();
    OutputJob(const OutputJob&) = delete;
    OutputJob& operator=(const OutputJob&) = delete;

    // Adds the outputs at these indexes, in order, before anything is written. A target the set
    // refuses (a folder, a file the caller may not write, a device, an output named twice) gets
    // the operation's open-failure message and false.
    bool add(const std::vector<int>& indexes);
    // Closes every output, reads each back and commits the set; false (with a message) when any
    // of that failed, and then no target has changed.
    bool finish();

private:
    void discard();
    // Lets go of the set (removing what it did not commit) and of every record's member in it.
    void end_job();

    dsp_context& context_;
    OutputRole role_;
    bool finished_ = false;
};

}  // namespace talvorn
