/*
 * Builds the folder list from the chain of folders from the root down to the current one, each
 * indented two blanks deeper than the last. The current folder's visible subfolders follow one
 * step deeper, and each entry's full path is stored under kPathRole. fill is the one writer of
 * path_ and currentFolderRow_. setPath adds the pathChanged signal, and refresh adds the fall back
 * to the root.
 */
#include "main_window/folder_list_box.h"

#include "common/batch_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

constexpr int kPathRole = Qt::UserRole;

// A path that cleans to an empty text is taken as the root "/".
QString normalFolder(const QString& folder) {
    QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return clean.isEmpty() ? QStringLiteral("/") : clean;
}

// The visible subfolders of `folder`, sorted without regard to case; nullopt when unreadable.
std::optional<QStringList> subfolders(const QString& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder.toStdString()), ec);
    if (ec) return std::nullopt;
    QStringList names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const QString name = QString::fromStdString(it->path().filename().string());
        if (name.startsWith(QLatin1Char('.'))) continue;
        std::error_code typeError;
        if (it->is_directory(typeError)) names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

}  // namespace

FolderListBox::FolderListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    fill(QDir::currentPath());
}

bool FolderListBox::fill(const QString& folder) {
    const QString target = normalFolder(folder);
    // Both checks come before clear, so a folder that cannot be read leaves the list and path_
    // unchanged.
    if (!QFileInfo(target).isDir()) return false;
    const auto children = subfolders(target);
    if (!children) return false;
    clear();
    QStringList chain;
    // Walks up with QFileInfo::path until it reaches a root, which is its own parent, prepending
    // each step. For example, "/data/audio/takes" gives "/", "/data", "/data/audio" and
    // "/data/audio/takes". These become rows 0 to 3 with 0, 2, 4 and 6 blanks, and
    // currentFolderRow_ is 3. The subfolders follow with 8 blanks.
    for (QString step = target;; step = QFileInfo(step).path()) {
        chain.prepend(step);
        if (step == QLatin1String("/") || QFileInfo(step).path() == step) break;
    }
    int depth = 0;
    for (const QString& ancestor : chain) {
        const QString name = ancestor == QLatin1String("/") ? ancestor : QFileInfo(ancestor).fileName();
        auto* item = new QListWidgetItem(QString(qsizetype{depth} * 2, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, ancestor);
        ++depth;
    }
    currentFolderRow_ = count() - 1;
    for (const QString& child : *children) {
        auto* item = new QListWidgetItem(QString(qsizetype{depth} * 2, QLatin1Char(' ')) + child, this);
        item->setData(kPathRole, batch_paths::withSeparator(target) + child);
    }
    setCurrentRow(currentFolderRow_);
    path_ = target;
    return true;
}

bool FolderListBox::setPath(const QString& folder) {
    const QString before = path_;
    if (!fill(folder)) return false;
    // Reopening the folder already shown relists the folders without a signal, so the file list is
    // not relisted this way.
    if (path_ != before) emit pathChanged(path_);
    return true;
}

void FolderListBox::refresh() {
    // A folder that vanished meanwhile: the root, announced so the file list follows it.
    if (!fill(path_)) setPath(QStringLiteral("/"));
}

QString FolderListBox::entryPath(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(kPathRole).toString() : QString();
}

void FolderListBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Nothing is requested when no row is current.
            if (currentRow() >= 0) emit openRequested(currentRow());
            event->accept();
            return;
        case Qt::Key_Space:
            // The list's type-ahead would take the blank for the indentation of the entries and move
            // the highlight away from the folder the files below belong to.
            event->accept();
            return;
        default:
            QListWidget::keyPressEvent(event);
    }
}

void FolderListBox::keyboardSearch(const QString& search) {
    const QString wanted = search.trimmed();
    if (wanted.isEmpty() || count() == 0) return;
    // The search begins one row past the current one and wraps, so the current row is tried last.
    // With row 2 current in 5 rows, rows 3, 4, 0, 1 and 2 are tried in that order. With no current
    // row it starts at row 1. A blank search is ignored.
    const int start = qMax(currentRow(), 0);
    for (int step = 1; step <= count(); ++step) {
        const int row = (start + step) % count();
        if (item(row)->text().trimmed().startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return;
        }
    }
}
