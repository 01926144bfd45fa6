// State the whole program shares on the GUI thread: its title and the file patterns of the type lists.
#pragma once

#include <QString>
#include <array>

namespace vantrel {

inline const QString ApplicationTitle = QStringLiteral("Vantrel");

// Index = selected entry of the Split and Join file-type lists. AIFF files are named .aif or .aiff.
inline const std::array<QString, 3> FilePatterns = {QStringLiteral("*.wav"), QStringLiteral("*.aif;*.aiff"),
                                                    QStringLiteral("*.wav;*.aif;*.aiff")};

}  // namespace vantrel
