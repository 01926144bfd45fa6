/*
 * Reopens a just-written output with the bw64 reader and compares it with what the writer
 * expected: the format, the frame count, the chunks after data by id and size in order, and the
 * file's length. Any difference throws MuxError with the shown path, not the path actually read.
 */
#include "output_check.h"

#include <filesystem>
#include <system_error>

#include "bw64/error.h"
#include "bw64/reader.h"
#include "mux_error.h"

namespace norvelle {

void check_output(const std::string& path, const std::string& shown_path, const ExpectedOutput& expected) {
    auto refuse = [&](const std::string& why) {
        throw MuxError("the output \"" + shown_path + "\" does not read back as written: " + why);
    };
    try {
        bw64::Reader written(path);
        const bw64::PcmFormat& f = written.format();
        if (f.channels != expected.format.channels || f.sample_rate != expected.format.sample_rate ||
            f.bits_per_sample != expected.format.bits_per_sample)
            refuse("its format differs");
        if (written.frame_count() != expected.frames) refuse("its frame count differs");
        std::vector<bw64::ChunkHeader> after;
        bool data_seen = false;
        for (const auto& h : written.chunks()) {
            if (data_seen) after.push_back(h);
            // The flag is updated after the push, so the data chunk itself is left out and only
            // the chunks that follow it are collected.
            data_seen = data_seen || bw64::id_is(h.id, "data");
        }
        if (after.size() != expected.chunks_after_data.size()) refuse("its chunks differ");
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i].id != expected.chunks_after_data[i].id || after[i].size != expected.chunks_after_data[i].size)
                refuse("chunk \"" + bw64::printable_id_text(after[i].id) + "\" differs");
    } catch (const bw64::Error&) {
        refuse("it does not parse");  // the reader's text would name the temporary file
    }
    // Bytes after the last chunk are read by nobody: only the length tells of them.
    std::error_code ec;
    const uint64_t length = std::filesystem::file_size(path, ec);
    // A failed size query counts as a length mismatch.
    if (ec || length != expected.length) refuse("its length differs");
}

}  // namespace norvelle
