#include "main_window/atmos_tab_output_name.h"

namespace {
const QString kAllowedCharacters = QStringLiteral(
    " 0123456789"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "!#$%&'()-@^_`{}~");
}  // namespace

bool isAllowedOutputNameKey(char32_t c) {
    if (c == 8) return true;
    if (c < 0x80) return kAllowedCharacters.contains(QChar(static_cast<char16_t>(c)), Qt::CaseSensitive);
    // Beyond ASCII only letters pass, and the marks that some scripts write their letters with
    // (vowel signs, accents typed apart); digits, punctuation, symbols and spaces stay out.
    return QChar::isLetter(c) || QChar::isMark(c);
}

bool isSafeOutputName(const QString& trimmedName) {
    if (trimmedName == QStringLiteral(".") || trimmedName == QStringLiteral("..")) return false;
    return !trimmedName.contains(QChar('/')) && !trimmedName.contains(QChar(0));
}
