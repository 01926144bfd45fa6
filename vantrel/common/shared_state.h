// State the whole program shares on the GUI thread: the file patterns of the type lists and the
// records the last file probe filled.
#pragma once

#include <QString>
#include <array>
#include <talvorn/dsp_sc.h>

namespace vantrel {

inline const QString ApplicationTitle = QStringLiteral("Vantrel");

// Index = selected entry of the Split and Join file-type lists. AIFF files are named .aif or .aiff.
inline const std::array<QString, 3> FilePatterns = {QStringLiteral("*.wav"), QStringLiteral("*.aif;*.aiff"),
                                                    QStringLiteral("*.wav;*.aif;*.aiff")};

// Filled by every probe; the Split batch hands the broadcast record on to its outputs.
extern SF_BROADCAST_INFO BroadcastInfo;
extern UMID_CHUNK UmidInfo;

}  // namespace vantrel
