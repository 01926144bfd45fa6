// Small event hooks that the tab pages attach to controls they do not subclass: the file lists'
// drag and tooltip, folder drops from the desktop, the output-name key filter, select-all on focus.
#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QLineEdit;
class QListWidget;
class QWidget;

// Calls `handler` for every event of `target`; a true result swallows the event. The hook lives as
// long as the target.
void hookEvents(QObject* target, std::function<bool(QEvent*)> handler);

// A file list: with no button pressed its tooltip names the entry under the pointer; a drag with
// the left button carries the list's selection (our file-list MIME type) to the lists.
void makeFileListDragSource(QListWidget* files);

// A folder list that accepts a folder dropped from the desktop: `open` gets the first dropped
// path when it is a folder; a dropped file, or data without files, changes nothing.
void acceptFolderDrops(QListWidget* folders, std::function<void(const QString& folder)> open);

// A key whose typed text holds a code point that `accept` refuses is discarded; editing and focus
// keys pass.
void filterTypedCharacters(QLineEdit* box, std::function<bool(char32_t)> accept);

// The whole text is selected whenever the box gains the focus.
void selectAllOnFocus(QLineEdit* box);
