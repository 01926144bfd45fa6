#include "run_muxer.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "bw64/reader.h"
#include "log.h"
#include "memory_status.h"
#include "mux_error.h"
#include "norvelle.h"
#include "pcm_convert.h"
#include "parallel.h"
#include "staged_output.h"

namespace norvelle {
namespace {

std::atomic<uint64_t> rf64_threshold{bw64::WriterOptions{}.rf64_threshold};

struct Input {
    explicit Input(const std::string& path) : path(path), reader(path) {}
    std::string path;
    bw64::Reader reader;
};

void write_banner() {
    log_printf("\n");
    log_printf("norvelle - BWF ADM Muxer.\n");
    log_printf("\n");
    log_printf("This application uses the libbw64 library.\n");
}

void write_usage() {
    static const char* const lines[] = {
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
    for (const char* line : lines) log_printf("%s\n", line);
}

template <typename T>
std::unique_ptr<T[]> buffer(uint64_t count) {
    return std::make_unique_for_overwrite<T[]>(static_cast<std::size_t>(count));
}

// Reads the raw blocks of one input one block ahead, on a background thread, into two buffers
// used in turn. While a read is pending only the read task touches the reader.
class BlockPrefetch {
public:
    BlockPrefetch(Input& input, uint64_t block)
        : input_(input), block_(block), count_(input.reader.frame_count()),
          raw_{buffer<uint8_t>(block * input.reader.block_align()), buffer<uint8_t>(block * input.reader.block_align())} {
        request();
    }
    BlockPrefetch(const BlockPrefetch&) = delete;
    BlockPrefetch& operator=(const BlockPrefetch&) = delete;
    ~BlockPrefetch() {
        if (pending_.valid()) pending_.wait();  // the buffers must outlive the read
    }

    bool at_end() const { return delivered_ == count_; }

    // The next block and its frame count; the buffer stays valid until the call after next.
    // Throws when the file ends before its data chunk does.
    const uint8_t* next(uint64_t& frames) {
        frames = pending_.get();
        delivered_ += frames;
        const uint8_t* ready = raw_[slot_].get();
        slot_ ^= 1;
        request();
        return ready;
    }

private:
    void request() {
        if (requested_ == count_) return;
        const uint64_t wanted = std::min(block_, count_ - requested_);
        requested_ += wanted;
        pending_ = std::async(std::launch::async, [&input = input_, into = raw_[slot_].get(), wanted] {
            const uint64_t got = input.reader.read_pcm(into, wanted);
            if (got != wanted)
                throw MuxError("\"" + input.path + "\" ends at frame " + std::to_string(input.reader.frame_position()) +
                               " of the " + std::to_string(input.reader.frame_count()) + " its data chunk declares");
            return got;
        });
    }

    Input& input_;
    const uint64_t block_;
    const uint64_t count_;
    std::unique_ptr<uint8_t[]> raw_[2];
    int slot_ = 0;
    uint64_t requested_ = 0;
    uint64_t delivered_ = 0;
    std::future<uint64_t> pending_;
};

// Moves the audio block by block: the WAV file's channels over the master's first channels,
// then the master alone after the WAV file ends. Returns the frames written. Reading the next
// block and writing the previous one run beside the conversion of the current one.
template <typename Sample>
uint64_t mux_audio(Input& wav, Input& master, bw64::Writer& writer, uint64_t block, int mute_mode) {
    const uint64_t wav_channels = wav.reader.channels();
    const uint64_t master_channels = master.reader.channels();
    const uint16_t wav_bits = wav.reader.bits_per_sample();
    const uint16_t master_bits = master.reader.bits_per_sample();
    auto wav_samples = buffer<Sample>(block * wav_channels);
    auto master_samples = buffer<Sample>(block * master_channels);
    Sample* const out = master_samples.get();
    std::unique_ptr<uint8_t[]> out_raw[2] = {buffer<uint8_t>(block * master.reader.block_align()),
                                             buffer<uint8_t>(block * master.reader.block_align())};
    int slot = 0;
    uint64_t total = 0;
    // Declared after the buffers they fill or drain, so they are waited for before those go.
    BlockPrefetch wav_blocks(wav, block);
    BlockPrefetch master_blocks(master, block);
    std::future<void> writing;
    auto finish_writing = [&writing] {
        if (writing.valid()) writing.get();  // rethrows the write's failure
    };

    auto write_block = [&](uint64_t frames) {
        uint8_t* const raw = out_raw[slot].get();
        float_to_pcm(out, raw, frames * master_channels, master_bits);
        finish_writing();
        writing = std::async(std::launch::async, [&writer, raw, frames] {
            if (writer.write_pcm(raw, frames) != frames) throw MuxError("the output file was written short");
        });
        slot ^= 1;
        total += frames;
    };
    // Frames [from, to) lie after the WAV file's end.
    auto mute = [&](uint64_t from, uint64_t to) {
        if (mute_mode == MuteReplaced) {
            for (uint64_t f = from; f < to; ++f) std::fill_n(out + f * master_channels, wav_channels, Sample(0));
        } else if (mute_mode == MuteAll) {
            std::fill(out + from * master_channels, out + to * master_channels, Sample(0));
        }
    };

    while (!wav_blocks.at_end() && !master_blocks.at_end()) {
        uint64_t wav_frames = 0;
        uint64_t master_frames = 0;
        const uint8_t* const wav_raw = wav_blocks.next(wav_frames);
        const uint8_t* const master_raw = master_blocks.next(master_frames);
        pcm_to_float(wav_raw, wav_samples.get(), wav_frames * wav_channels, wav_bits);
        pcm_to_float(master_raw, out, master_frames * master_channels, master_bits);
        const Sample* const in = wav_samples.get();
        parallel_indices(std::min(wav_frames, master_frames), [=](uint64_t begin, uint64_t end) {
            for (uint64_t f = begin; f < end; ++f)
                std::copy_n(in + f * wav_channels, wav_channels, out + f * master_channels);
        });
        if (wav_frames < master_frames) mute(wav_frames, master_frames);
        write_block(master_frames);
        log_printf("%lld\n", static_cast<long long>(total));
        std::this_thread::yield();
    }
    while (!master_blocks.at_end()) {
        uint64_t master_frames = 0;
        const uint8_t* const master_raw = master_blocks.next(master_frames);
        pcm_to_float(master_raw, out, master_frames * master_channels, master_bits);
        mute(0, master_frames);
        write_block(master_frames);
    }
    finish_writing();
    return total;
}

bool is_carried(const bw64::ChunkId& id) {
    for (const char* skipped : {"fmt ", "ds64", "JUNK", "junk", "data", "fact"})
        if (std::equal(id.begin(), id.end(), skipped)) return false;
    return true;
}

// Hands every metadata chunk of the master to the writer, in file order, each from its own
// position; the first chna and axml go through their parsed form.
void carry_chunks(const bw64::Reader& master, bw64::Writer& writer) {
    log_printf("\nChunks:\n");
    bool axml_done = false;
    bool chna_done = false;
    for (const auto& header : master.chunks()) {
        if (!is_carried(header.id)) continue;
        log_printf("%c%c%c%c:0x%04llX->0x%04llX\n", header.id[0], header.id[1], header.id[2], header.id[3],
                   static_cast<unsigned long long>(header.position), static_cast<unsigned long long>(header.size));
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
}

int mux(const MuxOptions& options) {
    Input wav(options.wav_path);
    Input master(options.bwf_adm_path);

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
    if (wav.reader.frame_count() != master.reader.frame_count()) {
        log_printf("Warning: Input Wave file and BWF ADM file don't have the same number of frames\n"
                   "(Input files are not the same length).\n");
        result = MuxFramesDiffer;
    }

    StagedOutput staged(options.out_path);
    bw64::Writer writer(staged.temporary_path(), master.reader.format(), bw64::WriterOptions{rf64_threshold.load()});
    const uint64_t block = std::max<uint64_t>(1, report_memory_status() / 48 / master.reader.channels());

    // 32-bit samples survive the round trip only in double.
    const bool wide = wav.reader.bits_per_sample() == 32 || master.reader.bits_per_sample() == 32;
    const uint64_t total = wide ? mux_audio<double>(wav, master, writer, block, options.mute_mode)
                                : mux_audio<float>(wav, master, writer, block, options.mute_mode);

    carry_chunks(master.reader, writer);
    log_printf("\n");
    log_printf("Total frames: %lld\n", static_cast<long long>(total));
    // The file counts as done only once it is complete and in place.
    writer.close();
    staged.commit();
    log_printf("Done...");
    return result;
}

}  // namespace

int run_muxer(MuxOptions& options, const ArgumentList& arguments) {
    parse_arguments(arguments, options);
    write_banner();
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
