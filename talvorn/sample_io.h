// Moving sample frames between libsndfile files without changing them: the form they travel in and
// block reads and writes in that form. The channel moves between blocks are sample_shuffle's.
#pragma once

#include <cstddef>

#include "sndfile_ref.h"

namespace talvorn {

enum class SampleForm {
    raw,      // the file's own bytes, for inputs and outputs that store samples identically
    int16,    // sf_readf_short / sf_writef_short
    int32,    // sf_readf_int / sf_writef_int
    float32,  // sf_readf_float / sf_writef_float
    float64,  // sf_readf_double / sf_writef_double
};

struct SampleLayout {
    SampleForm form = SampleForm::int32;
    int width = 4;              // bytes per sample in the buffers
    unsigned char silence = 0;  // byte that fills a silent sample (0x80 for raw unsigned 8-bit)
};

// The libsndfile form that carries samples of this depth without loss: integers through the
// smallest integer type that holds them (libsndfile's integer conversions are exact shifts),
// floats as themselves.
SampleLayout lossless_form(int bits, bool is_float);

// The raw form when `from` and `to` store samples byte for byte the same way (same plain PCM or
// float encoding, same byte order, containers whose data libsndfile reads and writes unchanged).
// Returns false otherwise.
bool raw_form_between(dspfile::SNDFILE_ref& from, dspfile::SNDFILE_ref& to, SampleLayout& layout);

// Floats written to an integer output clip at full scale instead of wrapping around.
void clip_float_writes(dspfile::SNDFILE_ref& output);

// Reads up to `frames` frames; returns the frames read.
std::size_t read_frames(dspfile::SNDFILE_ref& file, const SampleLayout& layout, int channels, void* buffer,
                        std::size_t frames);
// True when the last read of `file` stopped at an error (a damaged or unreadable file) or before
// the frames the file held when it was opened (it shrank meanwhile), rather than at the end of its
// samples; libsndfile clears the error at the start of every read.
bool read_failed(const dspfile::SNDFILE_ref& file);
// Writes `frames` frames; returns the frames written.
std::size_t write_frames(dspfile::SNDFILE_ref& file, const SampleLayout& layout, int channels, const void* buffer,
                         std::size_t frames);

// Frames per block for moving samples unchanged: about 768 KiB of interleaved frames, few enough
// system calls to stay near the speed of a plain copy, small enough to stay in the caches.
std::size_t block_frames_for(std::size_t frame_bytes);

// Fills frames [first_frame, end_frame) of an interleaved block with silence.
void fill_silence(void* block, int channels, std::size_t first_frame, std::size_t end_frame,
                  const SampleLayout& layout);

}  // namespace talvorn
