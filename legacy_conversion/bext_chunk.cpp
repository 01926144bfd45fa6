/*
 * Builds, reads and writes bext records, each held as a byte vector of at least kBextMinimumSize
 * bytes. New records come zeroed from NewBextChunk; ReadBextChunk fills one from a stream, and
 * stamp_bext_chunk_at fills one with a formatted local-time reference, random digits, a date and a
 * time. WriteBextChunk emits any of them as a little-endian RIFF chunk. One process-wide
 * generator, guarded by a mutex, supplies the random digits.
 */
#include "bext_chunk.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <random>

#include "byte_stream.h"
#include "chunk_walk/byte_order.h"

namespace legacy_conversion {
namespace {

// Seeded once per process; a mutex keeps concurrent callers from corrupting the engine's state.
std::mutex g_random_mutex;
std::mt19937& random_engine() {
    static std::mt19937 engine = [] {
        std::random_device device;
        // Two random_device draws and the wall clock seed the generator once, on first use.
        std::seed_seq seed{device(), device(), static_cast<unsigned>(std::time(nullptr))};
        return std::mt19937(seed);
    }();
    return engine;
}

}  // namespace

BextPtr NewBextChunk(uint32_t requested_size) {
    if (requested_size > kBextMaximumSize) return nullptr;
    try {
        auto bext = std::make_unique<BextChunk>();
        // Shorter requests are zero-extended to the minimum, so the fixed fields can always be
        // written in place.
        bext->body.assign(std::max(requested_size, kBextMinimumSize), 0);
        return bext;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BextPtr ReadBextChunk(uint32_t declared_size, ByteStream& in) {
    // The size is clamped to the bytes left, so a declared size past the end still reads what is
    // there; a clamped size above kBextMaximumSize makes the read fail.
    const uint64_t present = std::min<uint64_t>(declared_size, in.remaining());
    BextPtr bext = NewBextChunk(static_cast<uint32_t>(present));
    if (!bext) return nullptr;
    if (!in.read_exact(bext->body.data(), static_cast<size_t>(present))) return nullptr;
    return bext;
}

uint64_t WriteBextChunk(const BextChunk* bext, ByteStream& out) {
    if (bext == nullptr) return 0;
    uint8_t header[8] = {'b', 'e', 'x', 't'};
    chunk_walk::store_le(header + 4, bext->size(), 4);
    if (!out.write(header, sizeof header) || !out.write(bext->body.data(), bext->body.size())) return 0;
    uint64_t written = sizeof header + bext->body.size();
    // A 605-byte body writes 8 + 605 + 1 = 614 bytes.
    if (written & 1) {
        if (!out.write_zeros(1)) return 0;
        ++written;
    }
    return written;
}

void redraw_stamp_digits(BextChunk& bext) {
    std::lock_guard<std::mutex> lock(g_random_mutex);
    std::uniform_int_distribution<int> digit(0, 9);
    for (uint32_t i = 0; i < kStampDigitCount; ++i)
        bext.body[kStampDigitsOffset + i] = static_cast<uint8_t>('0' + digit(random_engine()));
}

BextPtr stamp_bext_chunk_at(const char* prefix_format, std::time_t now) {
    std::tm local{};
    if (prefix_format == nullptr || localtime_r(&now, &local) == nullptr) return nullptr;
    BextPtr bext = NewBextChunk(0);
    if (!bext) return nullptr;

    char scratch[kOriginatorReferenceSize + 1] = {};
    // Only the prefix and HHMMSS (23 characters) are kept; the digits follow them.
    if (std::strftime(scratch, sizeof scratch, prefix_format, &local) == 0) std::memset(scratch, 0, sizeof scratch);
    std::memcpy(bext->body.data() + kOriginatorReferenceOffset, scratch,
                std::min<size_t>(std::strlen(scratch), kStampDigitsOffset - kOriginatorReferenceOffset));
    redraw_stamp_digits(*bext);

    std::memset(scratch, 0, sizeof scratch);
    std::strftime(scratch, sizeof scratch, "%Y-%m-%d", &local);
    // The scratch buffer is zeroed first, so a shorter expansion leaves zero bytes in the rest of
    // the field.
    std::memcpy(bext->body.data() + kOriginationDateOffset, scratch, chunk_walk::kBextOriginationDate.size);

    std::memset(scratch, 0, sizeof scratch);
    std::strftime(scratch, sizeof scratch, "%H:%M:%S", &local);
    std::memcpy(bext->body.data() + kOriginationTimeOffset, scratch, chunk_walk::kBextOriginationTime.size);
    return bext;
}

BextPtr StampBextChunk(const char* prefix_format) { return stamp_bext_chunk_at(prefix_format, std::time(nullptr)); }

}  // namespace legacy_conversion
