/*
 * Tells forms apart by their opening bytes: Wave64 by its 16-byte outer GUID, CAF by "caff", and
 * otherwise a 12-byte RIFF-shaped header whose id must be RIFF, RF64, BW64, RIFX or FORM. The id
 * fixes the byte order of every size, and RF64 and BW64 mark that sizes may live in ds64.
 */
#include "chunk_walk/form.h"

#include <algorithm>
#include <cstring>

namespace chunk_walk {
namespace {

constexpr Guid kWave64Riff = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                              0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};

bool guid_at(const uint8_t* bytes, const Guid& guid) { return std::equal(guid.begin(), guid.end(), bytes); }

std::optional<Form> read_wave64(const uint8_t* head) {
    // Both the outer GUID at 0 and the "wave" GUID at 24 must match; id and type keep their first
    // four bytes.
    if (!guid_at(head, kWave64Riff) || !guid_at(head + 24, wave64_guid("wave"))) return std::nullopt;
    Form form;
    form.id = id_from(head);
    form.type = id_from(head + 24);
    form.size = le64(head + 16);
    form.shape = HeaderShape::wave64;
    form.first_chunk = kLongestFormHeader;
    return form;
}

}  // namespace

Endian form_order(const ChunkId& id) { return id_is(id, "RIFX") || id_is(id, "FORM") ? Endian::big : Endian::little; }

void store_form_header(uint8_t* at, const ChunkId& id, uint32_t size, const ChunkId& type) {
    store_chunk_header(at, id, size, form_order(id));
    std::memcpy(at + kChunkHeaderSize, type.data(), type.size());
}

std::optional<Form> read_form(const uint8_t* head, std::size_t available) {
    // Wave64 is tested only when 40 bytes are given, so a caller passing the default 12 never gets
    // it.
    if (available >= kLongestFormHeader && guid_at(head, kWave64Riff)) return read_wave64(head);
    // CAF: "caff", a 16-bit version and 16-bit flags.
    if (available >= 8 && id_is(id_from(head), "caff")) {
        // CAF has no type and no stated size, which stay empty and zero.
        Form form;
        form.id = id_from(head);
        form.order = Endian::big;
        form.shape = HeaderShape::caf;
        form.first_chunk = 8;
        return form;
    }
    if (available < kFormHeaderSize) return std::nullopt;
    Form form;
    form.id = id_from(head);
    form.type = id_from(head + 8);
    if (form.is("RIFF")) {
    } else if (form.is("RF64") || form.is("BW64")) {
        // Only RF64 and BW64 set ds64, so a plain RIFF form with a 0xFFFFFFFF size stays unmarked.
        form.ds64 = true;
    } else if (!form.is("RIFX") && !form.is("FORM")) {
        return std::nullopt;
    }
    form.order = form_order(form.id);
    // Read in the form's own order: the same four bytes give different sizes in RIFX and RIFF.
    form.size = load(head + 4, 4, form.order);
    return form;
}

}  // namespace chunk_walk
