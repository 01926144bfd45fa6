/*
 * Lists the regular files of one folder whose names match the pattern, skipping names that begin
 * with a dot and sorting without regard to case. fill does the work for the constructor, setPath,
 * setPattern and refresh, and keeps in path_ the last folder it listed, made absolute and cleaned.
 */
#include "main_window/file_list_box.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    fill(QDir::currentPath());
}

// The pattern "*.wav; *.aif" splits into "*.wav" and " *.aif", trimmed to two wildcards, each
// matched against the whole name. So "Take.WAV" matches and "take.wav.bak" does not. An empty or
// blank pattern matches nothing.
bool FileListBox::matches(const QString& name, const QString& patterns) {
    for (const QString& part : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString wildcard = part.trimmed();
        if (wildcard.isEmpty()) continue;
        const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                            QRegularExpression::CaseInsensitiveOption);
        if (expression.match(name).hasMatch()) return true;
    }
    return false;
}

// The folder is opened before the list is cleared, so an unreadable folder returns false and
// leaves the entries and path_ as they were.
bool FileListBox::fill(const QString& folder) {
    namespace fs = std::filesystem;
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    std::error_code ec;
    fs::directory_iterator it(fs::path(target.toStdString()), ec);
    if (ec) return false;
    QStringList names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error part way through stops the scan but keeps the names read so far, and the folder
        // still counts as listed.
        if (ec) break;
        const QString name = QString::fromStdString(it->path().filename().string());
        if (name.startsWith(QLatin1Char('.'))) continue;
        std::error_code typeError;
        if (it->is_regular_file(typeError) && matches(name, pattern_)) names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    clear();
    addItems(names);
    path_ = target;
    return true;
}

bool FileListBox::setPath(const QString& folder) { return fill(folder); }

void FileListBox::setPattern(const QString& pattern) {
    pattern_ = pattern;
    refresh();
}

void FileListBox::refresh() {
    // Before any folder was listed, path_ is empty and there is nothing to relist.
    if (!path_.isEmpty()) fill(path_);
}

QString FileListBox::fileName(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->text() : QString();
}

QString FileListBox::currentFileName() const {
    const QListWidgetItem* entry = currentItem();
    // The current item can be unselected, for example after a Ctrl click; it then yields an empty
    // text.
    return entry && entry->isSelected() ? entry->text() : QString();
}
