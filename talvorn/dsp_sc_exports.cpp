// The exported dsp_sc_ functions: each finds the context its handle names and forwards to it.
// No exception leaves the library: one that escapes an operation counts as a failure.
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "context_registry.h"
#include "talvorn/dsp_sc.h"

using talvorn::dsp_context;

namespace {

// An operation stopped by an exception (most likely memory that could not be had) still tells its
// caller why. Under that same shortage the text may not fit either; the result is 0 all the same.
void note_stop(dsp_context& context) noexcept {
    // Must run inside a catch handler: the bare `throw` rethrows the exception being handled, and
    // outside one it would call std::terminate.
    try {
        std::string why;
        try {
            throw;
        } catch (const std::bad_alloc&) {
            // Out of memory is reported with the C library's ENOMEM text rather than what().
            why = std::strerror(ENOMEM);
        } catch (const std::system_error& failure) {
            // system_error is caught before std::exception because it derives from it, so its
            // code's message is used instead of what().
            why = failure.code().message();
        } catch (const std::exception& failure) {
            why = failure.what();
        } catch (...) {
            why = "unknown error";
        }
        context.append_error("Error: The operation stopped: " + why + "\n");
    } catch (...) {
        return;  // no memory for the text either: the operation's 0 still tells the failure
    }
}

template <typename Operation>
int forward(int handle, Operation operation) {
    // A handle that names no context gives 0, and nothing is written anywhere, since there is no
    // error text to append to.
    dsp_context* context = talvorn::registry::find(handle);
    if (!context) return 0;
    try {
        // Any exception from the operation, including one from the setters or probes, becomes 0,
        // with its reason in the context's error text.
        return operation(*context) ? 1 : 0;
    } catch (...) {
        note_stop(*context);
        return 0;
    }
}

}  // namespace

extern "C" {

TALVORN_API int dsp_sc_start(int& handle) {
    // The handle is overwritten either way; 0 from create is the failure value.
    handle = talvorn::registry::create();
    return handle != 0 ? 1 : 0;
}

TALVORN_API int dsp_sc_end(int& handle) {
    // An unknown handle gives 0 and is left as it was; it is zeroed only when it named a context.
    auto context = talvorn::registry::release(handle);
    if (!context) return 0;
    handle = 0;
    bool ok = false;
    try {
        // clear() runs before destruction so that an output that could not be completed turns into
        // a result of 0; the destructor alone would only drop that failure.
        ok = context->clear();
    } catch (...) {
        ok = false;
    }
    // The context is destroyed whether clear() succeeded, failed or threw.
    context.reset();
    return ok ? 1 : 0;
}

TALVORN_API int dsp_sc_clear(int& handle) {
    // The handle stays valid after clear, which only resets the context's contents.
    return forward(handle, [](dsp_context& c) { return c.clear(); });
}

TALVORN_API int dsp_sc_add_input_ex(int handle, const char* path, int& channels, int& bits, int& block_align,
                                    int& samplerate, int& is_float, int& big_endian, int& data_offset,
                                    uint32_t& data_length, int& has_bext, int& major_type, SF_BROADCAST_INFO& bext,
                                    UMID_CHUNK& umid, int& channel_mask) {
    return forward(handle, [&](dsp_context& c) {
        return c.add_input_ex(path, channels, bits, block_align, samplerate, is_float, big_endian, data_offset,
                              data_length, has_bext, major_type, bext, umid, channel_mask);
    });
}

TALVORN_API int dsp_sc_add_input(int handle, const char* path, int& channels) {
    return forward(handle, [&](dsp_context& c) { return c.add_input(path, channels); });
}

TALVORN_API int dsp_sc_add_output(int handle, const char* path, int& index) {
    return forward(handle, [&](dsp_context& c) { return c.add_output(path, index); });
}

TALVORN_API int dsp_sc_adj_output_info_level(int handle, int index, int level) {
    return forward(handle, [&](dsp_context& c) { return c.adj_output_info_level(index, level); });
}

TALVORN_API int dsp_sc_adj_output_format(int handle, int index, int channels, int bits, int samplerate, int is_float) {
    return forward(handle,
                   [&](dsp_context& c) { return c.adj_output_format(index, channels, bits, samplerate, is_float); });
}

TALVORN_API int dsp_sc_adj_output_channel_mask(int handle, int index, int mask) {
    return forward(handle, [&](dsp_context& c) { return c.adj_output_channel_mask(index, mask); });
}

TALVORN_API int dsp_sc_adj_output_umid(int handle, int index, UMID_CHUNK& umid) {
    return forward(handle, [&](dsp_context& c) { return c.adj_output_umid(index, umid); });
}

TALVORN_API int dsp_sc_adj_output_bext(int handle, int index, SF_BROADCAST_INFO& bext) {
    return forward(handle, [&](dsp_context& c) { return c.adj_output_bext(index, bext); });
}

TALVORN_API int dsp_sc_adj_output_media_type(int handle, int index, int media_type) {
    return forward(handle, [&](dsp_context& c) { return c.adj_output_media_type(index, media_type); });
}

TALVORN_API int dsp_sc_adj_output_media_type_ex(int handle, int index, int media_type, int sub_format) {
    return forward(handle, [&](dsp_context& c) { return c.adj_output_media_type_ex(index, media_type, sub_format); });
}

TALVORN_API int dsp_sc_get_error(int handle, char* buffer, int buffer_size) {
    // Gives 1 for any known handle, even when the buffer is null or too small to take anything.
    return forward(handle, [&](dsp_context& c) { return c.get_error(buffer, buffer_size); });
}

TALVORN_API int dsp_sc_do_split(int handle) {
    // Each operation's bool becomes 1 or 0; one that throws gives 0 with "Error: The operation
    // stopped: …" appended.
    return forward(handle, [](dsp_context& c) { return c.do_split(); });
}

TALVORN_API int dsp_sc_do_combine(int handle) {
    return forward(handle, [](dsp_context& c) { return c.do_combine(); });
}

TALVORN_API int dsp_sc_do_convert(int handle) {
    return forward(handle, [](dsp_context& c) { return c.do_convert(); });
}

TALVORN_API int dsp_sc_do_inline(int handle) {
    return forward(handle, [](dsp_context& c) { return c.do_inline(); });
}

}  // extern "C"
