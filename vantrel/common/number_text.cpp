/*
 * Converts numbers to and from the text the settings store keeps and the lists show. Parsing trims
 * the text, tries the C locale and then a lone decimal comma; the integer reader rounds that
 * result and checks its range; the formatters write whole numbers as plain digits and group byte
 * counts in threes.
 */
#include "common/number_text.h"

#include <QLocale>
#include <cmath>

std::optional<double> parseStoredNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QLocale c = QLocale::c();
    // Group separators are refused, so "1,234" fails here and falls to the comma branch below,
    // which reads it as 1.234 rather than 1234.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = c.toDouble(trimmed, &ok);
    // Only one comma and no dot: "2,5" becomes 2.5, while "1,2,3" or "1.5,2" stay rejected.
    if (!ok && trimmed.count(QLatin1Char(',')) == 1 && !trimmed.contains(QLatin1Char('.'))) {
        QString dotted = trimmed;
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        value = c.toDouble(dotted, &ok);
    }
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long long> parseStoredInteger(const QString& text, long long minimum, long long maximum) {
    const auto number = parseStoredNumber(text);
    if (!number) return std::nullopt;
    const double rounded = std::round(*number);
    // The range is checked after rounding: with [0, 10], "10,4" gives 10 while "10.6" rounds to 11
    // and is refused.
    if (rounded < static_cast<double>(minimum) || rounded > static_cast<double>(maximum)) return std::nullopt;
    return static_cast<long long>(rounded);
}

QString formatStoredNumber(double value) {
    // The 9e15 bound keeps the value below 2^53, where every whole double converts to long long
    // exactly; 3.0 prints "3".
    if (std::isfinite(value) && value == std::round(value) && std::fabs(value) < 9.0e15)
        return QString::number(static_cast<long long>(value));
    // Other values take two decimals, then trailing zeros and a bare dot go: 2.50 gives "2.5", and
    // 1.999 gives "2.00", which ends as "2".
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

QString formatGroupedSize(long long bytes, QChar separator) {
    const bool negative = bytes < 0;
    QString digits = QString::number(bytes);
    if (negative) digits.remove(0, 1);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose count of remaining digits is a multiple of
        // three: for "1234567" that is at i=1 and i=4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
        grouped += digits[i];
    }
    return negative ? QLatin1Char('-') + grouped : grouped;
}

QString formatGroupedSize(long long bytes) {
    QString separator = QLocale().groupSeparator();
    // A comma is used when the locale has no group separator; of a longer one, only the first
    // character is kept.
    return formatGroupedSize(bytes, separator.isEmpty() ? QLatin1Char(',') : separator.at(0));
}
