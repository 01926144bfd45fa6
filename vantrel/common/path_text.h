// Small text procedures the windows share, and the folder picker.
#pragma once

#include <QString>

// Replaces every occurrence of `find`, searching again from the start after each replacement.
// An empty `find`, or a replacement that contains `find`, returns the text unchanged
// (the repeated search would never end).
QString ReplaceText(const QString& find, const QString& text, const QString& replacement);

// Selects the whole text of the focused text box; meant for the boxes' focus handlers.
void SelectAllText();

// The modal folder picker opened at `startFolder`; an empty result means cancelled.
QString BrowseForFolder(const QString& prompt, const QString& startFolder, bool newStyle);
