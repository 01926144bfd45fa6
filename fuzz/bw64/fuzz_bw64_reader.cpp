// Feeds arbitrary bytes to the BW64/RF64 reader: it must either parse them or throw bw64::Error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bw64/error.h"
#include "bw64/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        bw64::Reader reader(bw64::memory_source(std::vector<uint8_t>(data, data + size)));
        std::vector<uint8_t> block(static_cast<std::size_t>(reader.block_align()) * 7);
        while (!reader.at_end()) {
            if (reader.read_pcm(block.data(), 7) == 0) break;
        }
        for (const auto& header : reader.chunks()) (void)reader.read_chunk_data(header);
        if (reader.chna()) (void)bw64::serialize_chna_chunk(*reader.chna());
    } catch (const bw64::Error&) {
        return 0;  // refused: the reader's other allowed outcome
    }
    return 0;
}
