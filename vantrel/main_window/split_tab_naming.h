// The naming example under the Split tab's naming options.
#pragma once

#include <QString>

// The caption of the example label for a separator character and the channel letter case.
QString splitNamingExample(QChar separator, bool upperCaseLetters);

// The separator a Split list-box entry stands for: its first character (a dot when the entry is empty).
QChar splitSeparatorOf(const QString& entry);
