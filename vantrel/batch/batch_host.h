// What a running batch needs from the window that shows it: the log, progress, an event pump and the
// cancel flag. The results window is one host; the tests' harness is another.
#pragma once

#include <QString>

class BatchHost {
public:
    virtual ~BatchHost() = default;
    // Adds one piece (ending with CR LF) to the log.
    virtual void appendLog(const QString& piece) = 0;
    virtual void setProgressRange(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    // Lets pending window events run; a Cancel click registers here.
    virtual void pumpEvents() = 0;
    virtual bool cancelRequested() const = 0;
};
