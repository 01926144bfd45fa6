/*
 * Text helpers the windows share: repeated find-and-replace, selecting the focused box's text, and
 * a folder picker that goes through the program's prompter.
 */
#include "common/path_text.h"

#include "common/prompter.h"

#include <QApplication>
#include <QLineEdit>

QString ReplaceText(const QString& find, const QString& text, const QString& replacement) {
    if (find.isEmpty() || replacement.contains(find)) return text;
    QString current = text;
    // Because each search starts again from the start, text that a replacement creates is replaced
    // as well: "aaa", with "aa" replaced by "a", ends as "a".
    for (qsizetype at = current.indexOf(find); at >= 0; at = current.indexOf(find))
        current.replace(at, find.size(), replacement);
    return current;
}

void SelectAllText() {
    QApplication::processEvents();
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) box->selectAll();
    QApplication::processEvents();
}

QString BrowseForFolder(const QString& prompt, const QString& startFolder, bool /*newStyle*/) {
    // The Qt folder dialog always offers a new-folder button and lists only file-system folders.
    return prompter().pickFolder(QApplication::activeWindow(), prompt, startFolder);
}
