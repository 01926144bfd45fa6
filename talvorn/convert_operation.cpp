// Convert (input i to output i) and inline (every input appended into one output), resampled to
// each output's rate; at an unchanged rate the samples are copied in their own form.
#include <algorithm>
#include <vector>

#include "dsp_context.h"
#include "input_check.h"
#include "output_channel_map.h"
#include "output_job.h"
#include "resampler.h"
#include "sample_io.h"

namespace talvorn {

namespace {

// Only done lets a caller go on to the next input, and the callers also stop when result_flag has
// been cleared.
enum class CopyStatus { done, resampler_missing, write_failed };

// A read that stops at an error ends this input's copy with result_flag := false, like a resampler
// error; the output, short of that input's audio, is marked incomplete.
CopyStatus copy_unchanged(dsp_context& context, const input_file& input, int output_index, bool& result_flag) {
    dspfile::SNDFILE_ref& in = *input.file;
    dspfile::SNDFILE_ref& out = *context.output(output_index).file;
    SampleLayout layout;
    // When input and output store samples alike, the bytes pass through unchanged. Otherwise a
    // libsndfile type wide enough for the input's bits carries them.
    if (!raw_form_between(in, out, layout)) {
        layout = lossless_form(input.descriptor.bits, input.descriptor.is_float);
        if (layout.form == SampleForm::float32 || layout.form == SampleForm::float64) clip_float_writes(out);
    }
    const int channels = in.channels();
    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(layout.width);
    const std::size_t block_frames = block_frames_for(frame_bytes);
    std::vector<unsigned char> block(block_frames * frame_bytes);
    while (true) {
        const std::size_t frames = read_frames(in, layout, channels, block.data(), block_frames);
        // A short read alone is the normal end of the input, and only read_failed tells it apart
        // from damage. On damage, the frames of that last read are dropped unwritten.
        if (frames < block_frames && read_failed(in)) {
            report_read_failure(context, in, "");
            result_flag = false;
            out.mark_incomplete();
            return CopyStatus::done;
        }
        // A short non-zero read is written, and the next pass then reads 0 frames and ends here.
        if (frames == 0) return CopyStatus::done;
        // A short write returns write_failed and leaves result_flag as it was. Either way the
        // caller stops.
        if (write_frames(out, layout, channels, block.data(), frames) != frames) {
            report_write_failure(context, output_index, "");
            out.mark_incomplete();
            return CopyStatus::write_failed;
        }
    }
}

// Returns false only when the copy must stop everything: no resampler, or a write that fell short.
// A resampler error during the copy ends this input only (result_flag := false).
CopyStatus copy_resampled(dsp_context& context, const input_file& input, int output_index, int out_rate,
                          bool& result_flag) {
    dspfile::SNDFILE_ref& in = *input.file;
    dspfile::SNDFILE_ref& out = *context.output(output_index).file;
    const int channels = in.channels();
    std::string error;
    // One resampler per input, from this input's rate to the output's, producing interleaved
    // frames to match write_float.
    Resampler soxr(in.samplerate(), out_rate, static_cast<unsigned>(channels), Resampler::OutputLayout::interleaved,
                   error);
    if (!soxr) {
        context.append_library_error("Error creating libsoxr object to split file \"" + input.path + "\".", "libsoxr",
                                     error);
        return CopyStatus::resampler_missing;
    }
    // Resampled samples always travel as float, so clipping is set on the output unconditionally,
    // unlike in the unchanged copy.
    clip_float_writes(out);
    bool input_failed = false;
    const auto read = [&](float* buffer, std::size_t frames) {
        // libsndfile counts items, not frames. For example, 1024 stereo frames ask for 2048
        // floats.
        const sf_count_t asked = static_cast<sf_count_t>(frames) * channels;
        const sf_count_t items = in.read_float(buffer, asked);
        // A failed read reports zero frames, so resample_all treats it as the end of the input.
        // input_failed keeps the difference for after the flush.
        if (items < asked && read_failed(in)) {
            input_failed = true;
            return std::size_t{0};
        }
        // Items are turned back into whole frames, and a negative count becomes 0.
        return items > 0 ? static_cast<std::size_t>(items / channels) : std::size_t{0};
    };
    const auto write = [&](const float* buffer, std::size_t frames) {
        const auto items = static_cast<sf_count_t>(frames) * channels;
        // Only a write of every item counts as success.
        return out.write_float(buffer, items) == items;
    };
    const ResampleOutcome outcome =
        resample_all(soxr, static_cast<unsigned>(channels), static_cast<std::size_t>(in.samplerate()),
                     static_cast<std::size_t>(out_rate), Resampler::OutputLayout::interleaved, read, write);
    switch (outcome.result) {
        case ResampleOutcome::Status::done:
            // The resampler finished normally but on a truncated input, so the read failure is
            // reported only now.
            if (input_failed) {
                report_read_failure(context, in, "");
                result_flag = false;
                out.mark_incomplete();
            }
            break;
        case ResampleOutcome::Status::write_failed:
            report_write_failure(context, output_index, "");
            out.mark_incomplete();
            return CopyStatus::write_failed;
        // This returns done with result_flag cleared, and the callers stop on the cleared flag.
        case ResampleOutcome::Status::resampler_failed:
            context.append_library_error("Error during conversion of file \"" + input.path + "\".", "libsoxr",
                                         outcome.resampler_error);
            result_flag = false;
            out.mark_incomplete();
            break;
    }
    return CopyStatus::done;
}

CopyStatus copy_input(dsp_context& context, const input_file& input, int output_index, bool& result_flag) {
    const int out_rate = context.output(output_index).file->samplerate();
    // Equal rates skip libsoxr. For example, 44100 to 44100 copies the samples in their own form,
    // while 44100 to 48000 resamples through float.
    if (out_rate == input.file->samplerate()) return copy_unchanged(context, input, output_index, result_flag);
    return copy_resampled(context, input, output_index, out_rate, result_flag);
}

void report_unopened_input(dsp_context& context, const input_file& input) {
    context.append_library_error("Error with input file \"" + input.path + "\".", "libsndfile",
                                 input.file ? input.file->strerror() : std::string());
}

bool is_open(const input_file& input) { return input.file && input.file->is_open(); }

// The planned part is the frames left in this input at its own rate. set_up_output receives one
// such part per input.
PlannedPart planned_from(const input_file& input) {
    return {static_cast<uint64_t>(input.file->frames_left()), input.file->samplerate()};
}

}  // namespace

// The outputs are one set: a failure in any input's conversion leaves every target as it was, so
// the conversion stops at the first one.
bool dsp_context::do_convert() {
    // The header goes into the error text before any check, so every later message of this call
    // follows it.
    append_error("\ndo_convert():\n");
    if (inputs.empty()) {
        append_error("Error: No input files\n");
        return false;
    }
    // Input n is written to output n, so both lists must have the same length.
    if (outputs.size() != inputs.size()) {
        append_error("Error: Not enough output files for input files.\n");
        return false;
    }
    for (const input_file& input : inputs)
        if (!input_is_whole(*this, input, "")) return false;
    if (!outputs_clear_of_inputs(*this, OutputRole::convert)) return false;

    OutputJob job(*this, OutputRole::convert);
    std::vector<int> written;
    // Only open inputs register their output with the job. An unopened input is reported in the
    // loop below and skipped, while the others still convert.
    for (std::size_t n = 0; n < inputs.size(); ++n) {
        if (is_open(inputs[n])) written.push_back(static_cast<int>(n));
    }
    if (!job.add(written)) return false;

    bool result = true;
    for (std::size_t n = 0; n < inputs.size(); ++n) {
        const input_file& input = inputs[n];
        const int i = static_cast<int>(n);
        if (!is_open(input)) {
            report_unopened_input(*this, input);
            continue;
        }
        // The strings are stored on the output before it is set up and are written only by
        // write_output_metadata below.
        output(i).strings = read_strings(input.file);
        if (!set_up_output(i, input.file->channels(), input.file->make_audio_format(), OutputRole::convert,
                           {planned_from(input)})) {
            report_open_failure(i, OutputRole::convert);
            return false;
        }
        if (wants_copied_channel_map(*this, i)) {
            const std::vector<int> map = read_channel_map(*input.file);
            if (!map.empty()) write_channel_map(*this, i, map, OutputRole::convert);
        }
        // Its result is ignored, so refused metadata does not stop the conversion.
        write_output_metadata(i);
        // The first input whose copy fails in any way, including a read or resampler error, ends
        // the conversion before the next output is set up.
        if (copy_input(*this, input, i, result) != CopyStatus::done || !result) return false;
    }
    return job.finish() && result;
}

bool dsp_context::do_inline() {
    append_error("\ndo_inline():\n");
    if (inputs.empty()) {
        append_error("Error: No input files\n");
        return false;
    }
    if (outputs.size() != 1) {
        append_error("Error: Only need one output file for inlining.\n");
        return false;
    }
    StringList strings;
    PlannedLength length;
    // Every open input overwrites strings, so the last open input's strings are kept. The planned
    // length gets one part per open input, in list order.
    for (const input_file& input : inputs) {
        if (!is_open(input)) {
            report_unopened_input(*this, input);
        } else {
            strings = read_strings(input.file);
            length.push_back(planned_from(input));
        }
    }
    // Channel counts come from the descriptors, so unopened inputs take part in this check too.
    // The first input's count becomes the output's.
    const int channels = inputs.front().descriptor.channels;
    for (const input_file& input : inputs) {
        if (input.descriptor.channels != channels) {
            append_error("Error: All input files need to have the same number of channels.\n");
            return false;
        }
    }
    for (const input_file& input : inputs)
        if (!input_is_whole(*this, input, "")) return false;
    if (!outputs_clear_of_inputs(*this, OutputRole::inline_join)) return false;
    OutputJob job(*this, OutputRole::inline_join);
    if (!job.add({0})) return false;

    const input_file& first = inputs.front();
    // The format template comes from the first input's file when that file is open, else from its
    // stored descriptor.
    const audio_format source = is_open(first) ? first.file->make_audio_format() : first.descriptor;
    if (!set_up_output(0, channels, source, OutputRole::inline_join, length)) {
        report_open_failure(0, OutputRole::inline_join);
        return false;
    }
    // Only the first input's channel map is copied, and only when that input is open.
    if (wants_copied_channel_map(*this, 0) && is_open(first)) {
        const std::vector<int> map = read_channel_map(*first.file);
        if (!map.empty()) write_channel_map(*this, 0, map, OutputRole::inline_join);
    }
    output(0).strings = strings;
    write_output_metadata(0);

    bool result = true;
    // Inputs are appended in list order, each converted on its own to the single output rate.
    // Unopened inputs add nothing.
    for (const input_file& input : inputs) {
        if (!is_open(input)) continue;
        if (copy_input(*this, input, 0, result) != CopyStatus::done || !result) return false;
    }
    return job.finish() && result;
}

}  // namespace talvorn
