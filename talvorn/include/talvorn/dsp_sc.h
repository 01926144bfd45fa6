// The public interface of libtalvorn: flat dsp_sc_ functions over processing contexts.
// Every function returns 1 for success and 0 for failure; a handle of 0 gives 0 and writes nothing.
#pragma once

#include <cstdint>
#include <sndfile.h>

#if defined(TALVORN_BUILDING)
// With TALVORN_BUILDING defined, the functions and the interface class are given default
// visibility, so the library exports them even when it is built with hidden symbols; for callers
// the macro is empty.
#define TALVORN_API __attribute__((visibility("default")))
#else
#define TALVORN_API
#endif

// Names one processing context; 0 means none.
typedef int dsp_sc_handle;

// The raw 24 bytes of a RIFF "umid" chunk.
struct UMID_CHUNK {
    unsigned char data[24];
};
// These asserts pin the sizes of the two records that cross the interface by reference, so a
// change to either layout stops the build instead of moving fields under callers.
static_assert(sizeof(UMID_CHUNK) == 24);
static_assert(sizeof(SF_BROADCAST_INFO) == 864);

extern "C" {
// dsp_sc_start writes the new context's handle into handle. ContextGuard pairs each start with one
// end and treats any return other than 1 as failure.
TALVORN_API int dsp_sc_start(int& handle);
TALVORN_API int dsp_sc_end(int& handle);
TALVORN_API int dsp_sc_clear(int& handle);
// The out-parameters are those dsp_context::probe fills. data_offset and data_length come from the
// container's header, cut to 32 bits. has_bext is also 1 when the coding history was truncated.
// major_type is libsndfile's type code shifted down 16 bits, with 9 for AIFC. channel_mask is -1
// when libsndfile gives no channel map.
TALVORN_API int dsp_sc_add_input_ex(int handle, const char* path, int& channels, int& bits, int& block_align,
                                    int& samplerate, int& is_float, int& big_endian, int& data_offset,
                                    uint32_t& data_length, int& has_bext, int& major_type, SF_BROADCAST_INFO& bext,
                                    UMID_CHUNK& umid, int& channel_mask);
TALVORN_API int dsp_sc_add_input(int handle, const char* path, int& channels);
// The index written here is the one later passed to the adj_output_ calls to name this output.
TALVORN_API int dsp_sc_add_output(int handle, const char* path, int& index);
TALVORN_API int dsp_sc_adj_output_info_level(int handle, int index, int level);
TALVORN_API int dsp_sc_adj_output_format(int handle, int index, int channels, int bits, int samplerate, int is_float);
TALVORN_API int dsp_sc_adj_output_channel_mask(int handle, int index, int mask);
TALVORN_API int dsp_sc_adj_output_umid(int handle, int index, UMID_CHUNK& umid);
TALVORN_API int dsp_sc_adj_output_bext(int handle, int index, SF_BROADCAST_INFO& bext);
TALVORN_API int dsp_sc_adj_output_media_type(int handle, int index, int media_type);
TALVORN_API int dsp_sc_adj_output_media_type_ex(int handle, int index, int media_type, int sub_format);
TALVORN_API int dsp_sc_get_error(int handle, char* buffer, int buffer_size);
TALVORN_API int dsp_sc_do_split(int handle);
TALVORN_API int dsp_sc_do_combine(int handle);
TALVORN_API int dsp_sc_do_convert(int handle);
TALVORN_API int dsp_sc_do_inline(int handle);
}

// The same eighteen operations as virtual members, for callers that prefer an object.
// Slot order matters to such callers: adj_output_info_level comes before adj_output_format.
class TALVORN_API dsp_sc_interface {
public:
    dsp_sc_interface();
    dsp_sc_interface(const dsp_sc_interface&);
    dsp_sc_interface& operator=(const dsp_sc_interface&);
    virtual ~dsp_sc_interface();

    virtual int start(int& handle);
    virtual int end(int& handle);
    virtual int clear(int handle);
    virtual int add_input_ex(int handle, const char* path, int& channels, int& bits, int& block_align, int& samplerate,
                             int& is_float, int& big_endian, int& data_offset, uint32_t& data_length, int& has_bext,
                             int& major_type, SF_BROADCAST_INFO& bext, UMID_CHUNK& umid, int& channel_mask);
    virtual int add_input(int handle, const char* path, int& channels);
    virtual int add_output(int handle, const char* path, int& index);
    virtual int adj_output_info_level(int handle, int index, int level);
    virtual int adj_output_format(int handle, int index, int channels, int bits, int samplerate, int is_float);
    virtual int adj_output_channel_mask(int handle, int index, int mask);
    virtual int adj_output_umid(int handle, int index, UMID_CHUNK& umid);
    virtual int adj_output_bext(int handle, int index, SF_BROADCAST_INFO& bext);
    virtual int adj_output_media_type(int handle, int index, int media_type);
    virtual int adj_output_media_type_ex(int handle, int index, int media_type, int sub_format);
    virtual int get_error(int handle, char* buffer, int buffer_size);
    virtual int do_split(int handle);
    virtual int do_combine(int handle);
    virtual int do_convert(int handle);
    virtual int do_inline(int handle);
};

// sc_interface is one exported instance, so a caller can reach the virtual members without
// constructing its own object.
extern TALVORN_API dsp_sc_interface sc_interface;
