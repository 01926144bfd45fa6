/*
 * Keeps the per-job state behind the dsp_sc_ functions. Inputs are probed into `inputs`, and
 * outputs are named by their position in `outputs`; the setters only store optional values in each
 * output's record. Every failure is appended to error_text, which get_error copies out. Outputs
 * are opened only through open_output, as members of job_set, and closed through close_output,
 * which reports a file that could not be completed. clear() closes everything, reports unwritten
 * outputs, calls reset() and then keeps only the reasons it just gathered.
 */
#include "dsp_context.h"

#include <algorithm>
#include <cstring>

#include "output_format.h"
#include "output_commit/output_set.h"

namespace talvorn {

// Starts from the same empty state that clear() leaves behind.
dsp_context::dsp_context() { reset(); }

// The result of close_all_outputs is dropped here, and any reason it appends goes away with the
// context.
dsp_context::~dsp_context() {
    // Outputs first, so that each file is complete before anything else is let go.
    close_all_outputs();
}

bool dsp_context::close_output(int index) {
    // An index that names no output, or an output that was never opened, counts as completed.
    if (!has_output(index) || !output(index).file) return true;
    auto& file = *output(index).file;
    // close() tells whether the file was completed; when it was not, the holder's close_error()
    // text becomes the library part of the message.
    if (file.close()) return true;
    append_library_error("Error: Could not complete output file \"" + file.path() + "\".", "libsndfile",
                         file.close_error());
    return false;
}

bool dsp_context::close_all_outputs() {
    bool ok = true;
    // close_output is called before the `&& ok`, so every output is closed even after an earlier
    // one has failed; `ok && close_output(...)` would short-circuit and skip the rest.
    for (std::size_t k = 0; k < outputs.size(); ++k) ok = close_output(static_cast<int>(k)) && ok;
    // Releases each record's holder only once every close has been attempted.
    for (OutputRecord& record : outputs) record.file.reset();
    return ok;
}

// riff_data_limit is not touched here, so a limit set for tests survives clear().
void dsp_context::reset() {
    job_set.reset();
    unwritten_outputs.clear();
    default_descriptor = audio_format{};
    default_sf_format = kDefaultContainerFormat;
    inputs.clear();
    outputs.clear();
    error_text.clear();
}

bool dsp_context::clear() {
    // Remembers the text as it was, so that only what this call appends can be kept. For example,
    // with "A\n" before and "A\nB\n" after, reasons is "B\n".
    std::string before = error_text;
    bool ok = close_all_outputs();
    // Outputs that an operation opened and then could not complete were never put in place.
    for (const std::string& path : unwritten_outputs) {
        append_library_error("Error: Could not complete output file \"" + path + "\".", "libsndfile",
                             "Its operation failed; the file was not written.");
        ok = false;
    }
    // Keep only why an output could not be completed, so that the caller can still read it.
    std::string reasons = error_text.substr(std::min(before.size(), error_text.size()));
    reset();
    // On success the error text stays empty after reset(), and earlier errors are dropped either
    // way.
    if (!ok) error_text = reasons;
    return ok;
}

bool dsp_context::add_input(const char* path, int& channels) {
    // Throwaway locals for every detail but channels, so the probe is the same one add_input_ex
    // runs.
    int bits = 0, block_align = 0, samplerate = 0, is_float = 0, big_endian = 0, data_offset = 0;
    uint32_t data_length = 0;
    int has_bext = 0, major_type = 0, channel_mask = 0;
    SF_BROADCAST_INFO bext{};
    UMID_CHUNK umid{};
    return probe(path, channels, bits, block_align, samplerate, is_float, big_endian, data_offset, data_length,
                 has_bext, major_type, bext, umid, channel_mask);
}

bool dsp_context::add_input_ex(const char* path, int& channels, int& bits, int& block_align, int& samplerate,
                               int& is_float, int& big_endian, int& data_offset, uint32_t& data_length, int& has_bext,
                               int& major_type, SF_BROADCAST_INFO& bext, UMID_CHUNK& umid, int& channel_mask) {
    return probe(path, channels, bits, block_align, samplerate, is_float, big_endian, data_offset, data_length,
                 has_bext, major_type, bext, umid, channel_mask);
}

bool dsp_context::add_output(const char* path, int& index) {
    if (path == nullptr) {
        append_error("Error: No output file name given.\n");
        return false;
    }
    // The new record's position becomes its index; add_output only appends, so earlier indexes
    // keep naming the same outputs until clear().
    index = static_cast<int>(outputs.size());
    OutputRecord& record = outputs.emplace_back();
    record.path = path;
    // Starts at the largest int, so every kind of metadata is written unless adj_output_info_level
    // lowers it.
    record.info_level = kDefaultInfoLevel;
    return true;
}

bool dsp_context::adj_output_info_level(int index, int level) {
    if (!has_output(index)) return false;
    output(index).info_level = level;
    return true;
}

bool dsp_context::adj_output_channel_mask(int index, int mask) {
    if (!has_output(index)) return false;
    output(index).channel_mask = mask;
    return true;
}

bool dsp_context::adj_output_umid(int index, const UMID_CHUNK& umid) {
    if (!has_output(index)) return false;
    output(index).umid = umid;
    return true;
}

bool dsp_context::adj_output_bext(int index, const SF_BROADCAST_INFO& bext) {
    if (!has_output(index)) return false;
    output(index).bext = bext;
    return true;
}

bool dsp_context::adj_output_format(int index, int channels, int bits, int samplerate, int is_float) {
    if (!has_output(index)) return false;
    audio_format format;
    format.channels = channels;
    format.bits = bits;
    format.samplerate = samplerate;
    // Any nonzero is_float counts as float.
    format.is_float = is_float != 0;
    // Frames and interleaving come from the last probed input, not from the caller.
    format.frames = default_descriptor.frames;
    format.interleaved = default_descriptor.interleaved;
    format.rebuild_layout();
    // Replaces any stored descriptor as a whole.
    output(index).descriptor = std::move(format);
    return true;
}

bool dsp_context::adj_output_media_type(int index, int media_type) {
    if (!has_output(index)) return false;
    // output_descriptor creates an empty descriptor when none is stored, so after this call the
    // record always holds one. -1 stands in place of a sub-format here; the _ex variant passes its
    // own and also stores it.
    output(index).sf_format = choose_output_format(extension_of(output(index).path), output_descriptor(index), -1,
                                                   container_for_media_type(media_type));
    return true;
}

bool dsp_context::adj_output_media_type_ex(int index, int media_type, int sub_format) {
    if (!has_output(index)) return false;
    output(index).sub_format = sub_format;
    output(index).sf_format = choose_output_format(extension_of(output(index).path), output_descriptor(index),
                                                   sub_format, container_for_media_type(media_type));
    return true;
}

bool dsp_context::get_error(char* buffer, int buffer_size) const {
    // Always returns true, even when a null buffer or a size of 0 or less means nothing is copied.
    if (buffer == nullptr || buffer_size <= 0) return true;
    size_t limit = static_cast<size_t>(buffer_size) - 1;
    // Copies at most buffer_size - 1 bytes and stops at any embedded NUL. For example, buffer_size
    // 5 with "Error" gives "Erro".
    size_t length = std::min({error_text.size(), limit, std::strlen(error_text.c_str())});
    std::memcpy(buffer, error_text.data(), length);
    buffer[length] = '\0';
    return true;
}

void dsp_context::append_library_error(std::string_view text, std::string_view library, std::string_view library_text,
                                       bool line_feed) {
    error_text.append(text);
    error_text.append("\n[");
    error_text.append(library);
    error_text.append("]:");
    error_text.append(library_text);
    if (line_feed) error_text.push_back('\n');
}

// 0 both for an index that names no output and for an output with no stored level.
int dsp_context::info_level(int index) const { return has_output(index) ? output(index).info_level.value_or(0) : 0; }

audio_format& dsp_context::output_descriptor(int index) {
    // index must name an output, since output() does not check it.
    std::optional<audio_format>& descriptor = output(index).descriptor;
    if (!descriptor) descriptor.emplace();
    return *descriptor;
}

dspfile::SndfileHandle& dsp_context::open_output(int index, int format, int channels, int samplerate) {
    // A failure to complete a previous file is appended to the error text but does not stop the
    // new open.
    close_output(index);
    OutputRecord& record = output(index);
    // Every output is written as a member of its operation's set (OutputJob), and only so.
    if (job_set && record.job_member)
        record.file =
            dspfile::SNDFILE_ref::open_write_member(*job_set, *record.job_member, format, channels, samplerate);
    else
        record.file = dspfile::SNDFILE_ref::refused("The output is not part of a running operation.");
    return record.file;
}

void dsp_context::report_open_failure(int index, OutputRole role, const std::string& text) {
    const OutputRecord& record = output(index);
    // A given text wins, then the holder's strerror(), then an empty library part.
    const std::string library_text = !text.empty() ? text : record.file ? record.file->strerror() : std::string();
    // convert and inline_join messages have no prefix and end with a line feed. split and combine
    // are prefixed with the function name and get no line feed. For example, split with "a.wav"
    // gives "do_split(): Could not open output file "a.wav".\n[libsndfile]:…".
    const bool own_line = role == OutputRole::convert || role == OutputRole::inline_join;
    const std::string prefix = own_line ? "" : (role == OutputRole::split ? "do_split(): " : "do_combine(): ");
    append_library_error(prefix + "Could not open output file \"" + record.path + "\".", "libsndfile", library_text,
                         own_line);
}

}  // namespace talvorn
