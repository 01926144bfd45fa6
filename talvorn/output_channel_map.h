// Channel maps carried from inputs to outputs. Every map array holds exactly one entry per channel
// of the file it is read from or written to: libsndfile accepts no other size.
#pragma once

#include <string>
#include <vector>

#include "dsp_context.h"

namespace talvorn {

// "do_split(): " and so on: the prefix of the operation's own messages.
const char* operation_prefix(OutputRole role);

// The whole channel map of an open file, one entry per channel; empty when it has none.
std::vector<int> read_channel_map(dspfile::SNDFILE_ref& file);

// Writes map (one entry per channel of the open output) into output index. A refusal appends the
// operation's channel-mask message unless quiet (a map the inputs did not state, offered only where
// the container holds one); the operation's result does not change.
void write_channel_map(dsp_context& context, int index, const std::vector<int>& map, OutputRole role,
                       bool quiet = false);

// True when the map gives one speaker position (other than "invalid") to two channels.
bool names_a_position_twice(const std::vector<int>& map);

// True when the output's settings ask for a channel map copied from the inputs: info_level 4 or
// more and no mask stored for it.
bool wants_copied_channel_map(const dsp_context& context, int index);

// Refuses (with a message, before any output is opened) an output path that is the same file as
// one of the inputs: writing it would replace that input.
bool outputs_clear_of_inputs(dsp_context& context, OutputRole role);

// Appends "<prefix>Could not write to output file \"path\".\n[libsndfile]:<text>\n".
void report_write_failure(dsp_context& context, int index, const char* prefix);

// Appends "<prefix>Could not read input file \"path\".\n[libsndfile]:<text>\n".
void report_read_failure(dsp_context& context, const dspfile::SNDFILE_ref& input, const char* prefix);

}  // namespace talvorn
