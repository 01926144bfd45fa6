// Rules for the Atmos output file name (typed without the ".wav" extension).
#pragma once

#include <QString>

// Whether a typed character (a whole code point) may enter the name box: blank, the digits 0 to 9,
// letters of any script with their combining marks (file names here are UTF-8), a few punctuation
// marks that every file system takes, and backspace.
bool isAllowedOutputNameKey(char32_t c);

// Whether a trimmed name can stand as a file name inside the output folder. Pasted text escapes the key
// filter, so Execute checks this: no path separator, no NUL, not "." or "..".
bool isSafeOutputName(const QString& trimmedName);
