#include "main_window/atmos_tab_output_name.h"

namespace {
const QString kAllowedCharacters = QStringLiteral(
    " 0123456789"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "!#$%&'()-@^_`{}~");
}  // namespace

bool isAllowedOutputNameKey(QChar c) { return c == QChar(8) || kAllowedCharacters.contains(c, Qt::CaseSensitive); }

bool isSafeOutputName(const QString& trimmedName) {
    if (trimmedName == QStringLiteral(".") || trimmedName == QStringLiteral("..")) return false;
    return !trimmedName.contains(QChar('/')) && !trimmedName.contains(QChar(0));
}
