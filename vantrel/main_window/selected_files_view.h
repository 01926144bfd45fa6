// The Split tab's Selected Files list: one checkable row per stereo file, keyed by its full path
// (column 0, see list_rows.h), with the columns "Folder", "File" and "Size". The Size column sorts by
// the byte count, never by its grouped text. Drops of the file list and of desktop files are passed
// on to the window.
#pragma once

#include <QMimeData>
#include <QTreeWidget>

class SelectedFilesView : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { FolderColumn = 0, FileColumn = 1, SizeColumn = 2 };
    // The byte count behind the Size cell.
    static constexpr int kBytesRole = Qt::UserRole + 1;

    explicit SelectedFilesView(QWidget* parent = nullptr);

    // Position of the column with key "Folder", "File" or "Size"; -1 for another key.
    static int columnOfKey(const QString& key);

    int rowCount() const { return topLevelItemCount(); }
    QString keyAt(int row) const;
    int rowOfKey(const QString& key) const;
    bool containsKey(const QString& key) const { return rowOfKey(key) >= 0; }
    // Adds an unchecked row, placed by the sort once the list is sorted; false when the key is
    // already listed. An empty tooltip leaves the row without one.
    bool addRow(const QString& key, const QString& folderText, const QString& fileName, qint64 bytes,
                const QString& tooltip = QString());
    // The byte count of a row (read from the grouped text for a row added without it).
    qint64 sizeAt(int row) const;

    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    int checkedCount() const;
    QStringList checkedKeys() const;
    void checkAll(bool checked);
    void invertChecks();
    // Removes every checked row, from the last to the first.
    void removeChecked();

    // Sort column (0 to 2) and order (0 ascending, 1 descending), restored from the settings.
    int sortKey() const { return sortKey_; }
    int sortOrder() const { return sortOrder_; }
    void setSortState(int key, int order);
    // Whether the list keeps its rows sorted (from the first header click on).
    bool isSorted() const { return sorted_; }
    // A header click: the same column inverts the order, another column keeps it; then the list
    // is sorted and stays so.
    void sortByHeader(int column);

signals:
    // A click on a row's text (not on its check box).
    void rowTextClicked(int row);
    // A click on a row's check box (after its mark changed).
    void rowCheckClicked(int row);
    // The selection of a file list was dragged here.
    void fileListDropped();
    // Files were dropped from the desktop (data carries text/uri-list).
    void filesDropped(const QMimeData* data);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void resort();
    void scheduleResort();
    bool lessThan(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;

    int sortKey_ = 0;
    int sortOrder_ = 0;
    bool sorted_ = false;
    bool resorting_ = false;
    bool resortPending_ = false;
    QTreeWidgetItem* pressedItem_ = nullptr;
    Qt::CheckState pressedState_ = Qt::Unchecked;
};
