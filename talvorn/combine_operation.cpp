// Combine: the channels of every input, in input order, interleaved into one output.
#include <algorithm>
#include <vector>

#include "dsp_context.h"
#include "input_check.h"
#include "output_channel_map.h"
#include "output_job.h"
#include "read_ahead.h"
#include "sample_io.h"
#include "sample_shuffle/sample_shuffle.h"

namespace talvorn {

namespace {

constexpr const char* kPrefix = "do_combine(): ";

// One form for every input that none of them loses samples in: the raw bytes when every input
// stores its samples exactly as the output does, else the narrowest libsndfile type that holds
// every input's samples unchanged.
SampleLayout common_form(std::vector<input_file>& inputs, dspfile::SNDFILE_ref& output) {
    SampleLayout raw;
    bool all_raw = true;
    for (input_file& input : inputs) {
        SampleLayout candidate;
        if (!raw_form_between(*input.file, output, candidate)) {
            all_raw = false;
            break;
        }
        raw = candidate;
    }
    if (all_raw) return raw;

    int int_bits = 0;
    int float_bits = 0;
    for (const input_file& input : inputs) {
        const audio_format& d = input.descriptor;
        (d.is_float ? float_bits : int_bits) = std::max(d.is_float ? float_bits : int_bits, d.bits);
    }
    if (float_bits == 0) return lossless_form(int_bits, false);
    if (int_bits > 16 || float_bits > 32) return lossless_form(64, true);
    return lossless_form(32, true);
}

bool combine_blocks(dsp_context& context, int total_channels) {
    dspfile::SNDFILE_ref& output = *context.output(0).file;
    const SampleLayout layout = common_form(context.inputs, output);
    if (layout.form == SampleForm::float32 || layout.form == SampleForm::float64) clip_float_writes(output);

    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t block_frames = block_frames_for(static_cast<std::size_t>(total_channels) * width);
    const std::size_t inputs = context.inputs.size();
    std::vector<int> channels(inputs);
    for (std::size_t i = 0; i < inputs; ++i) channels[i] = context.inputs[i].file->channels();

    // Two sets of read blocks: one being read while the other is interleaved and written.
    struct ReadSet {
        std::vector<std::vector<unsigned char>> reads;
        std::vector<sample_shuffle::Frames> sources;  // the reads, with their channel counts
        std::vector<std::size_t> got;
        std::size_t longest = 0;
        bool all_ended = false;
        dspfile::SNDFILE_ref* failed = nullptr;  // the input whose read failed
    };
    ReadSet sets[2];
    for (ReadSet& set : sets) {
        set.reads.resize(inputs);
        set.got.resize(inputs);
        for (std::size_t i = 0; i < inputs; ++i) {
            set.reads[i].resize(block_frames * static_cast<std::size_t>(channels[i]) * width);
            set.sources.push_back({set.reads[i].data(), static_cast<unsigned>(channels[i])});
        }
    }
    std::vector<unsigned char> combined(block_frames * static_cast<std::size_t>(total_channels) * width);
    std::vector<bool> ended(inputs, false);  // reader only

    const auto read = [&](int slot) {
        ReadSet& set = sets[static_cast<std::size_t>(slot)];
        set.all_ended = true;
        set.longest = 0;
        set.failed = nullptr;
        for (std::size_t i = 0; i < inputs; ++i) {
            dspfile::SNDFILE_ref& input = *context.inputs[i].file;
            set.got[i] = ended[i] ? 0 : read_frames(input, layout, channels[i], set.reads[i].data(), block_frames);
            if (!ended[i] && set.got[i] < block_frames && read_failed(input)) {
                set.failed = &input;
                return false;
            }
            if (set.got[i] == block_frames)
                set.all_ended = false;
            else
                ended[i] = true;  // a short read is that input's end
            set.longest = std::max(set.longest, set.got[i]);
        }
        return !set.all_ended;
    };
    bool done = false;
    const auto write = [&](int slot) {
        ReadSet& set = sets[static_cast<std::size_t>(slot)];
        if (set.failed) {
            // A damaged input ends early: the output would be short of its audio.
            report_read_failure(context, *set.failed, kPrefix);
            output.mark_incomplete();
            return false;
        }
        if (set.longest > 0) {
            // An input that has ended contributes silence.
            for (std::size_t i = 0; i < inputs; ++i)
                fill_silence(set.reads[i].data(), channels[i], set.got[i], set.longest, layout);
            sample_shuffle::interleave(set.sources, set.longest, static_cast<unsigned>(width), combined.data());
            if (write_frames(output, layout, total_channels, combined.data(), set.longest) != set.longest) {
                report_write_failure(context, 0, kPrefix);
                output.mark_incomplete();
                return false;
            }
        }
        if (set.all_ended) done = true;
        return !set.all_ended;
    };
    read_ahead(read, write);
    return done;
}

}  // namespace

bool dsp_context::do_combine() {
    if (inputs.empty()) {
        append_error("Error in do_combine(): Input file list is empty.\n");
        return false;
    }
    if (outputs.size() != 1) {
        append_error("Error in do_combine(): Output file list is empty.\n");
        return false;
    }
    int total_channels = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const input_file& input = inputs[i];
        if (!input.file || !input.file->is_open()) {
            append_library_error(
                "do_combine(): File " + std::to_string(i + 1) + " in input list is not open \"" + input.path + "\".",
                "libsndfile", input.file ? input.file->strerror() : std::string(), false);
            return false;
        }
        total_channels += input.file->channels();
    }
    // Combine does not resample: an input at another rate would play at the wrong speed.
    for (std::size_t i = 1; i < inputs.size(); ++i) {
        const int first = inputs.front().file->samplerate();
        const int other = inputs[i].file->samplerate();
        if (other != first) {
            append_error("Error in do_combine(): All input files need to have the same sample rate: file 1 is " +
                         std::to_string(first) + " Hz, file " + std::to_string(i + 1) + " is " + std::to_string(other) +
                         " Hz.\n");
            return false;
        }
    }
    for (const input_file& input : inputs)
        if (!input_is_whole(*this, input, kPrefix)) return false;
    if (!outputs_clear_of_inputs(*this, OutputRole::combine)) return false;
    OutputJob job(*this, OutputRole::combine);
    if (!job.add({0})) return false;

    // The inputs share one rate and are written unconverted: the output is as long as the longest.
    uint64_t longest = 0;
    for (const input_file& input : inputs)
        longest = std::max(longest, static_cast<uint64_t>(input.file->frames_left()));
    if (!set_up_output(0, total_channels, default_descriptor, OutputRole::combine, {{longest, 0}})) {
        report_open_failure(0, OutputRole::combine);
        return false;
    }
    if (wants_copied_channel_map(*this, 0)) {
        // Output channel o + c carries channel c of the input at channel offset o.
        std::vector<int> map;
        bool every_input_has_one = true;
        for (input_file& input : inputs) {
            const std::vector<int> input_map = read_channel_map(*input.file);
            if (input_map.empty()) {
                every_input_has_one = false;
                break;
            }
            map.insert(map.end(), input_map.begin(), input_map.end());
        }
        // Inputs that claim one position twice (two mono files both labelled centre) describe no
        // layout: the output keeps its container's own.
        if (every_input_has_one && !names_a_position_twice(map)) write_channel_map(*this, 0, map, OutputRole::combine);
    }

    output(0).strings = read_strings(inputs.front().file);
    bool result = write_output_metadata(0);
    // A refused piece of metadata leaves the audio complete: the output still stands.
    return combine_blocks(*this, total_channels) && job.finish() && result;
}

}  // namespace talvorn
