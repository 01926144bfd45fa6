// Rules for the Atmos output file name (typed without the ".wav" extension).
#pragma once

#include <QString>

// Whether a typed character may enter the name box: blank, digits, ASCII letters, a few punctuation
// marks that every file system takes, and backspace.
bool isAllowedOutputNameKey(QChar c);

// Whether a trimmed name can stand as a file name inside the output folder. Pasted text escapes the key
// filter, so Execute checks this: no path separator, no NUL, not "." or "..".
bool isSafeOutputName(const QString& trimmedName);
