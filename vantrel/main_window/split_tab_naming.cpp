#include "main_window/split_tab_naming.h"

QString splitNamingExample(QChar separator, bool upperCaseLetters) {
    const QString left = upperCaseLetters ? QStringLiteral("L") : QStringLiteral("l");
    const QString right = upperCaseLetters ? QStringLiteral("R") : QStringLiteral("r");
    return QStringLiteral("Examples---- Left: wavefile") + separator + left +
           QStringLiteral(".wav ---- Right: wavefile") + separator + right + QStringLiteral(".wav");
}

QChar splitSeparatorOf(const QString& entry) { return entry.isEmpty() ? QChar('.') : entry.at(0); }
