// The mux routine behind vzk_mux_adm: parse, check the inputs, write the output, carry chunks.
#pragma once

#include "bw64/writer.h"
#include "mux_options.h"

namespace norvelle {

// Returns a MuxResult (norvelle.h); a failure is logged and gives MuxFailed.
int run_muxer(MuxOptions& options, const ArgumentList& arguments);

// Writer options of every following output; tests lower the RF64 threshold.
void set_output_writer_options(const bw64::WriterOptions& options);

}  // namespace norvelle
