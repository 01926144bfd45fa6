/*
 * Runs one mux: it checks that the three paths are given, opens the WAV and master inputs, and
 * refuses mismatched channel counts or sample rates. Audio goes first, block by block through a
 * pipeline that lays the WAV channels over the master's. The master's metadata chunks are then
 * appended. The writer is closed, the temporary file is read back against what was written, and
 * only then is it committed over the target.
 */
#include "run_muxer.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "block_pipeline.h"
#include "block_plan.h"
#include "bw64/reader.h"
#include "channel_overlay.h"
#include "log.h"
#include "memory_status.h"
#include "mux_error.h"
#include "norvelle/norvelle.h"
#include "output_check.h"
#include "output_commit/output_set.h"

namespace norvelle {
namespace {

// Each run loads this once, when it builds its writer, so set_output_writer_options affects only
// the outputs that follow.
std::atomic<uint64_t> rf64_threshold{bw64::WriterOptions{}.rf64_threshold};

void write_banner() {
    log_printf("\n");
    log_printf("norvelle - BWF ADM Muxer.\n");
    log_printf("\n");
    log_printf("This application uses the libbw64 library.\n");
}

void write_usage() {
    static const char* const kLines[] = {
        "Usage:",
        "    norvelle -in in_file.bwf -wav in_file.wav -out out_file.bwf [options]",
        "",
        "Options:",
        "    --version    - Display version information.",
        "    --verbose    - Set verbose mode to get more information.",
        "    --quiet      - No output at all.",
        "    -in          - Input BWF ADM file.",
        "    -wav         - Input wave file used to overwrite BWF ADM tracks.",
        "    -out         - Output BWF ADM file.",
        "    -mute        - Mute extra space in some channels when the input wav file is shorter than the input BWF ADM",
        "    -muteall     - Mute extra space in all channels when the input wav file is shorter than the input BWF ADM",
    };
    for (const char* line : kLines) log_printf("%s\n", line);
}

// Moves the audio block by block: the WAV file's channels over the master's first channels,
// then the master alone after the WAV file ends. Returns the frames written. The reader thread
// reads and rewrites the next blocks while this thread writes; each progress line goes out once
// its block is written.
uint64_t mux_audio(Input& wav, Input& master, bw64::Writer& writer, uint64_t block_frames, int mute_mode) {
    ChannelOverlay overlay(wav.reader.format(), master.reader.format(), block_frames, mute_mode);
    // The callback rewrites each block in place: a block with WAV audio gets the overlay, and a
    // block past the WAV's end is handed to overlay.mute over its whole length.
    BlockPipeline pipeline(wav, master, block_frames, [&overlay](Block& block) {
        if (block.with_wav)
            overlay.overlay(block.wav.get(), block.wav_frames, block.master.get(), block.master_frames);
        else
            overlay.mute(block.master.get(), 0, block.master_frames);
    });
    uint64_t total = 0;
    pipeline.start();
    while (Block* block = pipeline.next()) {
        // A short write ends the run with an error instead of counting frames that were never
        // written.
        if (writer.write_pcm(block->master.get(), block->master_frames) != block->master_frames)
            throw MuxError("the output file was written short");
        total += block->master_frames;
        // Progress lines go out only while WAV audio is being laid over the master; blocks of
        // master audio alone print nothing.
        if (block->with_wav) log_printf("%lld\n", static_cast<long long>(total));
        // The block goes back to the pipeline only after the writer is done with its data.
        pipeline.release(block);
    }
    return total;
}

bool is_carried(const bw64::ChunkId& id) {
    // Compared byte for byte over the id; any id other than these six exact spellings is carried.
    for (const char* skipped : {"fmt ", "ds64", "JUNK", "junk", "data", "fact"})
        if (std::equal(id.begin(), id.end(), skipped)) return false;
    return true;
}

// Hands every metadata chunk of the master to the writer, in file order, each from its own
// position; the first chna and axml go through their parsed form.
std::vector<bw64::ChunkHeader> carry_chunks(const bw64::Reader& master, bw64::Writer& writer) {
    log_printf("\nChunks:\n");
    std::vector<bw64::ChunkHeader> carried;
    bool axml_done = false;
    bool chna_done = false;
    for (const auto& header : master.chunks()) {
        if (!is_carried(header.id)) continue;
        log_printf("%s:0x%04llX->0x%04llX\n", bw64::printable_id_text(header.id).c_str(),
                   static_cast<unsigned long long>(header.position), static_cast<unsigned long long>(header.size));
        // Recorded with its master size; check_output expects these headers, in this order, after
        // the data.
        carried.push_back(header);
        // Only the first axml and the first chna use the parsed form; a later chunk with the same
        // id, or one the reader did not parse, is copied from its raw bytes.
        if (bw64::id_is(header.id, "axml") && !axml_done && master.axml()) {
            writer.add_chunk(*master.axml());
            axml_done = true;
        } else if (bw64::id_is(header.id, "chna") && !chna_done && master.chna()) {
            writer.add_chunk(*master.chna());
            chna_done = true;
        } else {
            writer.add_chunk(header.id, master.read_chunk_data(header));
        }
    }
    return carried;
}

void refuse_output_over_inputs(const std::string& output, const std::string& wav, const std::string& master) {
    for (const std::string* input : {&wav, &master})
        if (output_commit::same_file(output, *input))
            throw MuxError("output file \"" + output + "\" is the same file as input \"" + *input + "\"");
}

int mux(const MuxOptions& options) {
    Input wav(options.wav_path);
    Input master(options.bwf_adm_path);

    // This refusal and the next return a result code, not an error, and do so before any output is
    // created.
    if (wav.reader.channels() > master.reader.channels()) {
        log_printf("Wave file channel count needs to be less than or equal to BWF ADM channels.\n");
        return MuxChannelCount;
    }
    if (wav.reader.sample_rate() != master.reader.sample_rate()) {
        log_printf("Wave file sample rate needs to be equal to BWF ADM sample rate.\n");
        return MuxSampleRate;
    }
    // After the refusals above, which touch nothing, so a pair that fails them keeps their result.
    refuse_output_over_inputs(options.out_path, options.wav_path, options.bwf_adm_path);
    int result = MuxDone;
    // Differing lengths are only a warning: the mux still runs, and its result is MuxFramesDiffer
    // instead of MuxDone.
    if (wav.reader.frame_count() != master.reader.frame_count()) {
        log_printf(
            "Warning: Input Wave file and BWF ADM file don't have the same number of frames\n"
            "(Input files are not the same length).\n");
        result = MuxFramesDiffer;
    }

    output_commit::OutputSet outputs;
    if (outputs.add(options.out_path) < 0)
        throw MuxError("cannot create \"" + options.out_path + "\": " + outputs.error());
    // The writer gets the descriptor of the set's first member and writes in the master's format.
    bw64::Writer writer(bw64::FileDescriptor(outputs.take_fd(0)), options.out_path, master.reader.format(),
                        bw64::WriterOptions{rf64_threshold.load()});
    const uint64_t block = plan_block_frames(report_memory_status(), wav.reader.format(), master.reader.format(),
                                             master.reader.frame_count());
    const uint64_t total = mux_audio(wav, master, writer, block, options.mute_mode);

    // The braced list is evaluated left to right, so the audio total is known before carry_chunks
    // adds the chunks after the data.
    ExpectedOutput expected{master.reader.format(), total, carry_chunks(master.reader, writer)};
    log_printf("\n");
    log_printf("Total frames: %lld\n", static_cast<long long>(total));
    // The file counts as done only once it is complete, reads back as written and is in place.
    writer.close();
    // Taken after close, so it is the length of the finished file.
    expected.length = writer.bytes_written();
    // The temporary file is checked, but any error names the path the user gave.
    check_output(outputs.temporary_path(0), options.out_path, expected);
    if (!outputs.commit()) throw MuxError("cannot replace \"" + options.out_path + "\": " + outputs.error());
    log_printf("Done...");
    return result;
}

}  // namespace

int run_muxer(MuxOptions& options, const ArgumentList& arguments) {
    parse_arguments(arguments, options);
    write_banner();
    // The banner is printed even when usage follows; if any of the three paths is missing, the
    // result is MuxUsage.
    if (options.wav_path.empty() || options.bwf_adm_path.empty() || options.out_path.empty()) {
        write_usage();
        return MuxUsage;
    }
    try {
        return mux(options);
    } catch (const std::bad_alloc&) {
        log_printf("Error: not enough memory for the mux buffers.\n");
    } catch (const std::exception& e) {
        log_printf("Error: %s\n", e.what());
    }
    return MuxFailed;
}

void set_output_writer_options(const bw64::WriterOptions& options) { rf64_threshold = options.rf64_threshold; }

}  // namespace norvelle
