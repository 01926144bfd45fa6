// Everything one job of the library needs: the probed inputs, the outputs and their settings, and
// the text of every error met so far. The dsp_sc_ functions forward to these operations one to one.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio_format.h"
#include "sndfile_ref.h"
#include "talvorn/dsp_sc.h"

namespace output_commit {
class OutputSet;
}

namespace talvorn {

// The largest int: every kind of metadata is written.
inline constexpr int kDefaultInfoLevel = 2147483647;
// libsndfile's WAVE extensible container without an encoding.
inline constexpr int kDefaultContainerFormat = SF_FORMAT_WAVEX;

struct input_file {
    std::string path;             // as the caller gave it (UTF-8 bytes)
    audio_format descriptor;      // as built when it was probed
    dspfile::SndfileHandle file;  // open for reading, at the first frame after the probe
    // Frames its header declares when the file ends before them (libsndfile reads only what is
    // there); 0 when the file holds what it declares or the header tells no length in frames.
    sf_count_t declared_frames = 0;
};

// One piece of string information of a file (sf_get_string type and text).
struct StringEntry {
    std::string text;
    int type = 0;
};
using StringList = std::vector<StringEntry>;

// Everything the context keeps for one output. Its index, by which the interface names it, is its
// place in dsp_context::outputs. A setting that was never stored is empty, which the set-up tells
// apart from any stored value.
struct OutputRecord {
    std::string path;
    std::optional<int> sf_format;   // chosen libsndfile format code
    std::optional<int> sub_format;  // from adj_output_media_type_ex
    std::optional<audio_format> descriptor;
    std::optional<SF_BROADCAST_INFO> bext;
    std::optional<UMID_CHUNK> umid;
    StringList strings;  // string information to write, taken from its input by the operation
    std::optional<int> channel_mask;
    std::optional<int> info_level;
    // The "umid" record handed to sf_set_chunk, kept for as long as the context. Its data points
    // into `umid` and is set again before each use, as the record may have moved since.
    std::optional<SF_CHUNK_INFO> chunk;
    dspfile::SndfileHandle file;            // the open output
    std::optional<std::size_t> job_member;  // its member in the running job's set
};

// Which operation runs the output set-up; the steps differ a little between them.
enum class OutputRole { split, combine, convert, inline_join };

// How long an output will be, known before it is written: the frames of each source in order at
// that source's rate (0: written at the output's rate unchanged).
struct PlannedPart {
    uint64_t frames = 0;
    int rate = 0;
};
using PlannedLength = std::vector<PlannedPart>;

// Sample data a RIFF output may hold: the 32-bit RIFF size also counts the header and metadata
// chunks, for which this leaves room. Larger outputs are written as RF64.
inline constexpr uint64_t kDefaultRiffDataLimit = 0xFFFFFFFFull - 0x10000;

class dsp_context {
public:
    dsp_context();
    // Closes every output (completing its file) and every input.
    ~dsp_context();
    dsp_context(const dsp_context&) = delete;
    dsp_context& operator=(const dsp_context&) = delete;

    // ---- context, inputs, outputs, settings (dsp_context.cpp, input_probe.cpp) ----------------
    // Resets for a new job: closes and forgets every input and output, empties every per-output
    // record and the error text. False when an output could not be completed; the error text then
    // holds only the reason.
    bool clear();
    bool add_input_ex(const char* path, int& channels, int& bits, int& block_align, int& samplerate, int& is_float,
                      int& big_endian, int& data_offset, uint32_t& data_length, int& has_bext, int& major_type,
                      SF_BROADCAST_INFO& bext, UMID_CHUNK& umid, int& channel_mask);
    bool add_input(const char* path, int& channels);
    bool add_output(const char* path, int& index);
    // The setters return false and change nothing when index names no output.
    bool adj_output_info_level(int index, int level);
    bool adj_output_format(int index, int channels, int bits, int samplerate, int is_float);
    bool adj_output_channel_mask(int index, int mask);
    bool adj_output_umid(int index, const UMID_CHUNK& umid);
    bool adj_output_bext(int index, const SF_BROADCAST_INFO& bext);
    bool adj_output_media_type(int index, int media_type);
    bool adj_output_media_type_ex(int index, int media_type, int sub_format);
    bool get_error(char* buffer, int buffer_size) const;

    // ---- operations (split_operation.cpp, combine_operation.cpp, convert_operation.cpp) --------
    bool do_split();
    bool do_combine();
    bool do_convert();
    bool do_inline();

    // ---- output set-up and metadata, shared by the operations (output_setup.cpp, output_metadata.cpp)
    // Descriptor, format choice, open (through open_output), compression level and the channel
    // map from a stored mask. False when the output could not be opened (the caller reports it).
    // length decides a container that can hold the output: RF64 for a WAVE file past the RIFF limit;
    // a container that cannot hold it is refused before anything is written.
    bool set_up_output(int index, int channels, const audio_format& descriptor_source, OutputRole role,
                       const PlannedLength& length);
    // Broadcast record, the record's strings and "umid" chunk as the output's info_level allows.
    // False when libsndfile refused any of them (each refusal is appended to the error text).
    bool write_output_metadata(int index);
    // String information of an open file, types 1 to 15 in ascending order.
    static StringList read_strings(const dspfile::SndfileHandle& file);

    // ---- helpers --------------------------------------------------------------------------------
    bool has_output(int index) const { return index >= 0 && static_cast<size_t>(index) < outputs.size(); }
    // The record of an output; index names one (has_output).
    OutputRecord& output(int index) { return outputs[static_cast<size_t>(index)]; }
    const OutputRecord& output(int index) const { return outputs[static_cast<size_t>(index)]; }
    // Opens the output for writing into its record, as its member of the running operation's set
    // (OutputJob::add); an output outside one gets a holder that opened nothing. A file already
    // open there is closed first; when it cannot be completed the reason is appended to the error
    // text. Returns the new holder, whose is_open() the caller tests.
    dspfile::SndfileHandle& open_output(int index, int format, int channels, int samplerate);
    // Closes the output at index; false (with the reason appended) when it could not be completed.
    bool close_output(int index);
    void append_error(std::string_view text) { error_text.append(text); }
    // The operation's message for an output that could not be opened, with the holder's text
    // (or `text` when given).
    void report_open_failure(int index, OutputRole role, const std::string& text = std::string());
    // Appends text + "\n[" + library + "]:" + library_text, then "\n" when line_feed is set.
    // library is "libsndfile" or "libsoxr".
    void append_library_error(std::string_view text, std::string_view library, std::string_view library_text,
                              bool line_feed = true);
    // The output's info_level, 0 when none is stored.
    int info_level(int index) const;
    // The output's descriptor, created all zero (interleaved) when none is stored.
    audio_format& output_descriptor(int index);

    // ---- state ----------------------------------------------------------------------------------
    audio_format default_descriptor;  // format of the last input probed
    int default_sf_format = kDefaultContainerFormat;
    std::vector<input_file> inputs;
    std::vector<OutputRecord> outputs;  // an output's index is its position
    std::string error_text;

    // The running operation's set of outputs (OutputJob); each record names its member in it.
    std::unique_ptr<output_commit::OutputSet> job_set;
    // Targets that an operation opened and then left unwritten because it failed; clear() and the
    // end of the context report them.
    std::vector<std::string> unwritten_outputs;
    // Sample data above this goes into RF64 instead of RIFF (settable for tests).
    uint64_t riff_data_limit = kDefaultRiffDataLimit;

private:
    bool probe(const char* path, int& channels, int& bits, int& block_align, int& samplerate, int& is_float,
               int& big_endian, int& data_offset, uint32_t& data_length, int& has_bext, int& major_type,
               SF_BROADCAST_INFO& bext, UMID_CHUNK& umid, int& channel_mask);
    bool close_all_outputs();
    void reset();
};

}  // namespace talvorn
