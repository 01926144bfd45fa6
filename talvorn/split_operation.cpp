// Split: every channel of the first input into a mono file of its own.
#include <algorithm>
#include <vector>

#include "dsp_context.h"
#include "input_check.h"
#include "output_channel_map.h"
#include "output_job.h"
#include "read_ahead.h"
#include "resampler.h"
#include "sample_io.h"
#include "sample_shuffle/sample_shuffle.h"
#include "split_output_name.h"

namespace talvorn {

namespace {

constexpr const char* kPrefix = "do_split(): ";

// A split that stops early leaves every output short of audio: none of them may stand as done.
void mark_all_incomplete(std::vector<dspfile::SNDFILE_ref*>& outputs) {
    for (dspfile::SNDFILE_ref* output : outputs) output->mark_incomplete();
}

// At the input's own rate the samples travel in the input's own form, so each output channel is
// bit-identical to its source channel.
bool split_unchanged(dsp_context& context, dspfile::SNDFILE_ref& input, const audio_format& source,
                     std::vector<dspfile::SNDFILE_ref*>& outputs) {
    const int channels = input.channels();
    // Raw bytes only when every output stores samples as the input does; one output in another
    // encoding or byte order sends all of them through libsndfile's conversion.
    SampleLayout layout = lossless_form(source.bits, source.is_float);
    SampleLayout raw_layout;
    bool raw = true;
    for (dspfile::SNDFILE_ref* output : outputs) {
        if (!raw_form_between(input, *output, raw_layout)) {
            raw = false;
            break;
        }
    }
    if (raw) layout = raw_layout;
    if (!raw && (layout.form == SampleForm::float32 || layout.form == SampleForm::float64)) {
        for (dspfile::SNDFILE_ref* output : outputs) clip_float_writes(*output);
    }

    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t block_frames = block_frames_for(static_cast<std::size_t>(channels) * width);
    // Two interleaved blocks: one being read while the other is split and written.
    std::vector<unsigned char> blocks[2];
    std::size_t frames[2] = {0, 0};
    bool failed[2] = {false, false};
    for (auto& block : blocks) block.resize(block_frames * static_cast<std::size_t>(channels) * width);
    std::vector<std::vector<unsigned char>> planes(channels > 1 ? static_cast<std::size_t>(channels) : 0);
    std::vector<unsigned char*> plane_pointers;
    for (auto& plane : planes) {
        plane.resize(block_frames * width);
        plane_pointers.push_back(plane.data());
    }

    const auto read = [&](int slot) {
        const auto s = static_cast<std::size_t>(slot);
        frames[s] = read_frames(input, layout, channels, blocks[s].data(), block_frames);
        failed[s] = frames[s] < block_frames && read_failed(input);
        return frames[s] > 0 && !failed[s];
    };
    bool done = false;
    const auto write = [&](int slot) {
        const auto s = static_cast<std::size_t>(slot);
        if (failed[s]) {
            // A damaged input ends early: the outputs would be short of its audio.
            report_read_failure(context, input, kPrefix);
            mark_all_incomplete(outputs);
            return false;
        }
        if (frames[s] == 0) {
            done = true;
            return false;
        }
        if (channels > 1)
            sample_shuffle::deinterleave(blocks[s].data(), frames[s], static_cast<unsigned>(width), plane_pointers);
        for (int c = 0; c < channels; ++c) {
            const void* samples = channels > 1 ? plane_pointers[static_cast<size_t>(c)] : blocks[s].data();
            if (write_frames(*outputs[static_cast<size_t>(c)], layout, 1, samples, frames[s]) != frames[s]) {
                report_write_failure(context, c, kPrefix);
                mark_all_incomplete(outputs);
                return false;
            }
        }
        return true;
    };
    read_ahead(read, write);
    return done;
}

bool split_resampled(dsp_context& context, const input_file& input, int out_rate,
                     std::vector<dspfile::SNDFILE_ref*>& outputs) {
    dspfile::SNDFILE_ref& file = *input.file;
    const int channels = file.channels();
    const int in_rate = file.samplerate();
    std::string error;
    Resampler soxr(in_rate, out_rate, static_cast<unsigned>(channels), Resampler::OutputLayout::planar, error);
    if (!soxr) {
        context.append_library_error("Error creating libsoxr object to split file \"" + input.path + "\".", "libsoxr",
                                     error);
        return false;
    }
    for (dspfile::SNDFILE_ref* output : outputs) clip_float_writes(*output);

    const std::size_t out_block = static_cast<std::size_t>(out_rate);
    int failed_output = -1;
    bool input_failed = false;
    const auto read = [&](float* buffer, std::size_t frames) {
        const sf_count_t asked = static_cast<sf_count_t>(frames) * channels;
        const sf_count_t items = file.read_float(buffer, asked);
        if (items < asked && read_failed(file)) {
            input_failed = true;
            return std::size_t{0};
        }
        return items > 0 ? static_cast<std::size_t>(items / channels) : std::size_t{0};
    };
    const auto write = [&](const float* planes, std::size_t frames) {
        for (int c = 0; c < channels; ++c) {
            const float* plane = planes + static_cast<std::size_t>(c) * out_block;
            if (outputs[static_cast<size_t>(c)]->write_float(plane, static_cast<sf_count_t>(frames)) !=
                static_cast<sf_count_t>(frames)) {
                failed_output = c;
                return false;
            }
        }
        return true;
    };
    const ResampleOutcome outcome =
        resample_all(soxr, static_cast<unsigned>(channels), static_cast<std::size_t>(in_rate), out_block,
                     Resampler::OutputLayout::planar, read, write);
    switch (outcome.result) {
        case ResampleOutcome::Status::done:
            if (!input_failed) return true;
            report_read_failure(context, file, kPrefix);
            mark_all_incomplete(outputs);
            return false;
        case ResampleOutcome::Status::write_failed:
            report_write_failure(context, failed_output, kPrefix);
            mark_all_incomplete(outputs);
            return false;
        case ResampleOutcome::Status::resampler_failed:
            context.append_library_error("Error during split conversion of file \"" + input.path + "\".", "libsoxr",
                                         outcome.resampler_error);
            mark_all_incomplete(outputs);
            return false;
    }
    return false;
}

}  // namespace

bool dsp_context::do_split() {
    if (inputs.empty()) {
        append_error("do_split(): Input file name not set.");
        return false;
    }
    input_file& input = inputs.front();
    if (!input.file || !input.file->is_open()) {
        append_error("do_split(): Input file not opened.  " + (input.file ? input.file->strerror() : std::string()));
        return false;
    }
    if (!input_is_whole(*this, input, kPrefix)) return false;
    const int channels = input.file->channels();
    default_descriptor.set_channels(1);
    const StringList strings = read_strings(input.file);

    if (static_cast<int>(outputs.size()) != channels) {
        // Generated names; what was stored for an index stays with it.
        outputs.resize(static_cast<std::size_t>(channels));
        for (int n = 1; n <= channels; ++n) output(n - 1).path = make_split_output_name(input.path, n);
    }
    if (!outputs_clear_of_inputs(*this, OutputRole::split)) return false;
    OutputJob job(*this, OutputRole::split);
    std::vector<int> indexes;
    for (int j = 0; j < channels; ++j) indexes.push_back(j);
    if (!job.add(indexes)) return false;

    // Every output is opened at output 0's rate, the rate all of them receive.
    int out_rate = 0;
    std::vector<int> input_map = read_channel_map(*input.file);
    // A stereo file without a map of its own is front left and front right; without this a mono
    // WAVE extensible output would say front centre.
    const bool stereo_default = input_map.empty() && channels == 2;
    if (stereo_default) input_map = {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT};
    const PlannedLength length = {{static_cast<uint64_t>(input.file->frames_left()), input.file->samplerate()}};
    std::vector<dspfile::SNDFILE_ref*> files;
    for (int j = 0; j < channels; ++j) {
        OutputRecord& record = output(j);
        if (j > 0) {
            if (!record.descriptor) record.descriptor = default_descriptor;
            record.descriptor->samplerate = out_rate;
        }
        if (!set_up_output(j, 1, default_descriptor, OutputRole::split, length)) {
            report_open_failure(j, OutputRole::split);
            return false;
        }
        if (j == 0) out_rate = record.file->samplerate();
        if (wants_copied_channel_map(*this, j) && static_cast<int>(input_map.size()) > j)
            write_channel_map(*this, j, {input_map[static_cast<size_t>(j)]}, OutputRole::split, stereo_default);
        files.push_back(record.file.get());
    }

    bool result = true;
    for (int j = 0; j < channels; ++j) {
        output(j).strings = strings;
        if (!write_output_metadata(j)) result = false;
    }

    const bool moved = out_rate == input.file->samplerate()
                           ? split_unchanged(*this, *input.file, input.descriptor, files)
                           : split_resampled(*this, input, out_rate, files);
    // A refused piece of metadata leaves the audio complete: the outputs still stand.
    return moved && job.finish() && result;
}

}  // namespace talvorn
