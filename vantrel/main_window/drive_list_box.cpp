/*
 * Fills a combo box with the root paths of the mounted volumes and maps any path to the listed
 * volume that holds it. refresh rebuilds the list with signals blocked, keeping the chosen root or
 * falling back to "/". setDrive picks a root through mountPointOf, and the resulting index change
 * reaches listeners as driveChanged.
 */
#include "main_window/drive_list_box.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace {

// Volumes that are invalid or not ready are skipped, as are roots that are not directories and
// duplicates. "/" is always added, and sorting by text puts it first.
QStringList mountedVolumes() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        if (QFileInfo(root).isDir() && !roots.contains(root)) roots << root;
    }
    if (!roots.contains(QStringLiteral("/"))) roots << QStringLiteral("/");
    std::sort(roots.begin(), roots.end());
    return roots;
}

}  // namespace

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
    refresh();
    // An index of -1, as after clear, emits nothing.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) emit driveChanged(itemText(index));
    });
}

QString DriveListBox::drive() const { return currentIndex() >= 0 ? currentText() : QStringLiteral("/"); }

QString DriveListBox::mountPointOf(const QString& path, const QStringList& mountPoints) {
    QString best;
    for (const QString& root : mountPoints) {
        // "/" holds every path; any other root holds the root itself and paths below it, so
        // "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab". The longest holder wins: for "/mnt/a/x"
        // among "/" and "/mnt/a", the result is "/mnt/a".
        const bool holds = root == QLatin1String("/") || path == root || path.startsWith(root + QLatin1Char('/'));
        if (holds && root.size() > best.size()) best = root;
    }
    return best;
}

bool DriveListBox::setDrive(const QString& path) {
    QStringList roots;
    for (int i = 0; i < count(); ++i) roots << itemText(i);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString root = mountPointOf(absolute, roots);
    // The root is empty only when no listed root holds the path, for example when the list is
    // empty.
    if (root.isEmpty()) return false;
    // The index change runs the lambda connected in the constructor, which emits driveChanged.
    setCurrentIndex(findText(root));
    return true;
}

void DriveListBox::refresh() {
    const QString chosen = currentIndex() >= 0 ? currentText() : QStringLiteral("/");
    // Blocked signals keep clear and the refill from emitting driveChanged, even when the chosen
    // volume has gone and the choice falls back to "/".
    const QSignalBlocker quiet(this);
    clear();
    addItems(mountedVolumes());
    const int index = findText(chosen);
    setCurrentIndex(index >= 0 ? index : findText(QStringLiteral("/")));
}
