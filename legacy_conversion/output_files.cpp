/*
 * Wraps each temporary descriptor that the commit set creates in a writing stream. Commit closes
 * every stream, checks each file against the length it was written to, and only then lets the set
 * replace the targets.
 */
#include "output_files.h"

#include "output_check.h"

namespace legacy_conversion {

bool OutputFiles::add(const std::string& target) {
    const int index = set_.add(target);
    if (index < 0) return false;
    auto stream = FileStream::adopt_for_writing(set_.take_fd(static_cast<std::size_t>(index)));
    if (!stream) return false;
    streams_.push_back(std::move(stream));
    return true;
}

bool OutputFiles::commit() {
    if (streams_.empty()) return false;
    // Lengths are taken while each stream is still open, before it is flushed and closed.
    std::vector<uint64_t> lengths;
    for (auto& stream : streams_) {
        lengths.push_back(stream->length());
        if (!stream->flush() || !stream->close()) return false;
    }
    for (std::size_t i = 0; i < streams_.size(); ++i)
        if (!written_file_is_whole(set_.temporary_path(i), lengths[i], form_)) return false;
    return set_.commit();
}

}  // namespace legacy_conversion
