// Placeholders until the operations land in their own files; each reports that it cannot run yet.
#include "dsp_context.h"

namespace dsp {

bool dsp_context::do_split() { append_error("do_split(): not available.\n"); return false; }
bool dsp_context::do_combine() { append_error("do_combine(): not available.\n"); return false; }
bool dsp_context::do_convert() { append_error("do_convert(): not available.\n"); return false; }
bool dsp_context::do_inline() { append_error("do_inline(): not available.\n"); return false; }

}  // namespace dsp
