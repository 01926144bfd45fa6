#include "output_files.h"

#include "output_check.h"

namespace vantrel::legacy {

bool OutputFiles::Add(const std::string& target) {
    const int index = set_.add(target);
    if (index < 0) return false;
    auto stream = FileStream::AdoptForWriting(set_.take_fd(static_cast<std::size_t>(index)));
    if (!stream) return false;
    streams_.push_back(std::move(stream));
    return true;
}

bool OutputFiles::Commit() {
    if (streams_.empty()) return false;
    std::vector<uint64_t> lengths;
    for (auto& stream : streams_) {
        lengths.push_back(stream->Length());
        if (!stream->Flush() || !stream->Close()) return false;
    }
    for (std::size_t i = 0; i < streams_.size(); ++i)
        if (!WrittenFileIsWhole(set_.temporary_path(i), lengths[i], form_)) return false;
    return set_.commit();
}

}  // namespace vantrel::legacy
