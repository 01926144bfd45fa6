// The exported class: the same eighteen operations as virtual members, each calling the function
// of the same name.
#include "talvorn/dsp_sc.h"

dsp_sc_interface::dsp_sc_interface() = default;
dsp_sc_interface::dsp_sc_interface(const dsp_sc_interface&) = default;
dsp_sc_interface& dsp_sc_interface::operator=(const dsp_sc_interface&) = default;
dsp_sc_interface::~dsp_sc_interface() = default;

// Each member passes its arguments through unchanged and returns the function's 1 or 0; start and
// end take the handle by reference, so the caller's variable is set or zeroed.
int dsp_sc_interface::start(int& handle) { return dsp_sc_start(handle); }
int dsp_sc_interface::end(int& handle) { return dsp_sc_end(handle); }
// The handle is taken by value here, so dsp_sc_clear's reference binds to this copy, not to the
// caller's variable.
int dsp_sc_interface::clear(int handle) { return dsp_sc_clear(handle); }
// The reference parameters are passed straight through, so the probe's results land in the
// caller's variables.
int dsp_sc_interface::add_input_ex(int handle, const char* path, int& channels, int& bits, int& block_align,
                                   int& samplerate, int& is_float, int& big_endian, int& data_offset,
                                   uint32_t& data_length, int& has_bext, int& major_type, SF_BROADCAST_INFO& bext,
                                   UMID_CHUNK& umid, int& channel_mask) {
    return dsp_sc_add_input_ex(handle, path, channels, bits, block_align, samplerate, is_float, big_endian, data_offset,
                               data_length, has_bext, major_type, bext, umid, channel_mask);
}
int dsp_sc_interface::add_input(int handle, const char* path, int& channels) {
    return dsp_sc_add_input(handle, path, channels);
}
int dsp_sc_interface::add_output(int handle, const char* path, int& index) {
    return dsp_sc_add_output(handle, path, index);
}
int dsp_sc_interface::adj_output_info_level(int handle, int index, int level) {
    return dsp_sc_adj_output_info_level(handle, index, level);
}
int dsp_sc_interface::adj_output_format(int handle, int index, int channels, int bits, int samplerate, int is_float) {
    return dsp_sc_adj_output_format(handle, index, channels, bits, samplerate, is_float);
}
int dsp_sc_interface::adj_output_channel_mask(int handle, int index, int mask) {
    return dsp_sc_adj_output_channel_mask(handle, index, mask);
}
int dsp_sc_interface::adj_output_umid(int handle, int index, UMID_CHUNK& umid) {
    return dsp_sc_adj_output_umid(handle, index, umid);
}
int dsp_sc_interface::adj_output_bext(int handle, int index, SF_BROADCAST_INFO& bext) {
    return dsp_sc_adj_output_bext(handle, index, bext);
}
int dsp_sc_interface::adj_output_media_type(int handle, int index, int media_type) {
    return dsp_sc_adj_output_media_type(handle, index, media_type);
}
int dsp_sc_interface::adj_output_media_type_ex(int handle, int index, int media_type, int sub_format) {
    return dsp_sc_adj_output_media_type_ex(handle, index, media_type, sub_format);
}
// Same result rules as dsp_sc_get_error: 1 for any known handle, 0 for an unknown one.
int dsp_sc_interface::get_error(int handle, char* buffer, int buffer_size) {
    return dsp_sc_get_error(handle, buffer, buffer_size);
}
// An exception in an operation already becomes 0 in the dsp_sc_ function, so none reaches these
// members.
int dsp_sc_interface::do_split(int handle) { return dsp_sc_do_split(handle); }
int dsp_sc_interface::do_combine(int handle) { return dsp_sc_do_combine(handle); }
int dsp_sc_interface::do_convert(int handle) { return dsp_sc_do_convert(handle); }
int dsp_sc_interface::do_inline(int handle) { return dsp_sc_do_inline(handle); }

// A single exported instance, through which callers reach the functions as virtual members; each
// call still names its own handle.
TALVORN_API dsp_sc_interface sc_interface;
