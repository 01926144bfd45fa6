// Numbers as the settings store and the lists show them.
#pragma once

#include <QString>
#include <optional>

// Reads a stored number leniently: blanks around it, C-locale form, or a lone decimal comma.
// Nothing usable (or not finite) gives nullopt.
std::optional<double> parseStoredNumber(const QString& text);

// A whole number in [minimum, maximum] read from stored text (rounded to nearest), else nullopt.
std::optional<long long> parseStoredInteger(const QString& text, long long minimum, long long maximum);

// C-locale text for the store: plain digits for whole numbers, a "." and at most two decimals else.
QString formatStoredNumber(double value);

// A byte count grouped in threes with `separator` ("1,234,567"; 0 gives "0").
QString formatGroupedSize(long long bytes, QChar separator);
// The same with the user's thousands separator.
QString formatGroupedSize(long long bytes);
