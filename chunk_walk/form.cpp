#include "chunk_walk/form.h"

namespace chunk_walk {

std::optional<Form> read_form(const uint8_t* head) {
    Form form;
    form.id = id_from(head);
    form.type = id_from(head + 8);
    if (form.is("RIFF")) {
    } else if (form.is("RF64") || form.is("BW64")) {
        form.ds64 = true;
    } else if (form.is("RIFX") || form.is("FORM")) {
        form.order = Endian::big;
    } else {
        return std::nullopt;
    }
    form.size = static_cast<uint32_t>(load(head + 4, 4, form.order));
    return form;
}

}  // namespace chunk_walk
