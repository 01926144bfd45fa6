// State the whole program shares on the GUI thread: its title and the file patterns of the type lists.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <utility>

namespace vantrel {

inline const QString kApplicationTitle = QStringLiteral("Vantrel");

// Index = selected entry of the Split and Join file-type lists. AIFF files are named .aif or .aiff.
inline const std::array<QString, 3> FilePatterns = {QStringLiteral("*.wav"), QStringLiteral("*.aif;*.aiff"),
                                                    QStringLiteral("*.wav;*.aif;*.aiff")};

// Whether a type list's current entry (-1 when none) has a pattern.
inline bool isFileTypeIndex(int index) { return index >= 0 && std::cmp_less(index, FilePatterns.size()); }

// The pattern of a type list's entry; the first one (Wave) when the entry has none.
inline const QString& filePatternAt(int index) {
    return FilePatterns[isFileTypeIndex(index) ? static_cast<std::size_t>(index) : 0];
}

}  // namespace vantrel
