// Runs the whole muxer with the fuzz input as the master and a fixed two-channel WAV file: every
// input must end in a result code, with no output left behind on failure.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chunk_builder.h"
#include "log.h"
#include "memory_status.h"
#include "norvelle/norvelle.h"

namespace {

struct Scene {
    std::string dir;
    std::string master, wav, out;

    Scene() {
        std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/fuzz-mux-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        master = dir + "/master.wav";
        wav = dir + "/in.wav";
        out = dir + "/out.wav";
        fixture::Bytes samples;
        for (int i = 0; i < 2 * 9; ++i) fixture::put_le(samples, static_cast<uint64_t>(i) * 1000, 2);
        fixture::write_file(wav, fixture::wav(2, 48000, 16, samples));
        norvelle::set_log_sink([](std::string_view) {});
        // Blocks of a few frames, so block edges and the tail loop run on tiny inputs.
        norvelle::set_memory_status_query([] {
            norvelle::MemoryStatus s;
            s.available_physical = uint64_t{48} * 4 * 3;
            return s;
        });
    }
    ~Scene() {
        for (const std::string* f : {&master, &wav, &out}) unlink(f->c_str());
        rmdir(dir.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    fixture::write_file(scene.master, fixture::Bytes(data, data + size));
    const int mode = size > 0 ? data[size - 1] % 3 : 0;
    const int result = vzk_mux_adm(scene.master.c_str(), scene.wav.c_str(), scene.out.c_str(), mode);
    struct stat info {};
    const bool written = stat(scene.out.c_str(), &info) == 0;
    if ((result == MuxDone || result == MuxFramesDiffer) != written) std::abort();
    if (result < -1 || result > 4) std::abort();
    unlink(scene.out.c_str());
    return 0;
}
