// The program binds libtalvorn.so and libnorvelle.so at run time, each export on its first call,
// from its own folder or else from the installed library folder (bin/../lib). A missing library or
// export is an installation fault: a message naming it, then exit.
#pragma once

#include <functional>
#include <talvorn/dsp_sc.h>

namespace binding {

// Resolves `symbol` in `library` (a file name beside the executable or in the installed library
// folder); never returns null.
void* resolve(const char* library, const char* symbol);

}  // namespace binding

// The talvorn exports the program calls, bound lazily.
namespace talvorn_binding {
int start(int& handle);
int end(int& handle);
int add_input(int handle, const char* path, int& channels);
int add_input_ex(int handle, const char* path, int& channels, int& bits, int& block_align, int& samplerate,
                 int& is_float, int& big_endian, int& data_offset, uint32_t& data_length, int& has_bext,
                 int& major_type, SF_BROADCAST_INFO& bext, UMID_CHUNK& umid, int& channel_mask);
int add_output(int handle, const char* path, int& index);
int adj_output_bext(int handle, int index, SF_BROADCAST_INFO& bext);
int get_error(int handle, char* buffer, int size);
int do_split(int handle);
int do_combine(int handle);
// Stands in for dsp_sc_end in tests (for a failure that only shows when the outputs are completed);
// an empty function restores the library's own.
void setEndOverride(std::function<int(int& handle)> replacement);
}  // namespace talvorn_binding

// The muxer export of norvelle, or a test's stand-in.
namespace norvelle_binding {
using MuxFunction = std::function<int(const char* adm, const char* wav, const char* out, int mute)>;
int mux_adm(const char* bwf_adm_path, const char* wav_path, const char* out_path, int mute_mode);
// Replaces the real muxer for tests; an empty function restores it.
void setMuxOverride(MuxFunction replacement);
}  // namespace norvelle_binding
