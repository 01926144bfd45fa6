// A talvorn processing context that is always ended, also on early returns.
#pragma once

class TalvornContext {
public:
    TalvornContext();
    ~TalvornContext();
    TalvornContext(const TalvornContext&) = delete;
    TalvornContext& operator=(const TalvornContext&) = delete;

    bool started() const { return handle_ != 0; }
    int handle() const { return handle_; }
    // Ends the context, which completes the headers of its outputs; false when that failed.
    bool end();

private:
    int handle_ = 0;
};
