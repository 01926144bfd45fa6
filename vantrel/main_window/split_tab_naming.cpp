/*
 * Builds the caption for the Split naming example and maps a separator list entry to its
 * character. The caption uses the source name "wavefile" with the separator and an l/r or L/R
 * channel letter before ".wav"; an empty entry stands for a dot.
 */
#include "main_window/split_tab_naming.h"

#include <QCoreApplication>

namespace {
// Gives these free functions a translation context for tr().
struct SplitTabNaming {
    Q_DECLARE_TR_FUNCTIONS(SplitTabNaming)
};
}  // namespace

QString splitNamingExample(QChar separator, bool upperCaseLetters) {
    const QString left = upperCaseLetters ? QStringLiteral("L") : QStringLiteral("l");
    const QString right = upperCaseLetters ? QStringLiteral("R") : QStringLiteral("r");
    return SplitTabNaming::tr("Examples---- Left: wavefile%1 ---- Right: wavefile%2")
        .arg(separator + left + QStringLiteral(".wav"), separator + right + QStringLiteral(".wav"));
}

// Only the first character counts, so an entry "_ underscore" stands for '_'.
QChar splitSeparatorOf(const QString& entry) { return entry.isEmpty() ? QChar('.') : entry.at(0); }
