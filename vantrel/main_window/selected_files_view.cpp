/*
 * Shows one checkable row per key and keeps the byte count under kBytesRole beside the grouped
 * Size text. Qt's own sorting is off. A header click sets the column and order, and resort takes
 * every row out, stable-sorts the rows with lessThan and puts them back, restoring the current
 * item and the selection. From the first header click on, sorted_ stays true: addRow re-sorts at
 * once, and rows inserted by other code get one queued re-sort. Mouse press and release compare a
 * row's check state to tell a check-box click from a text click, and drops are passed on as
 * signals.
 */
#include "main_window/selected_files_view.h"

#include "common/number_text.h"
#include "main_window/execute_busy_cursor.h"
#include "main_window/join_tab_drag_mime.h"
#include "main_window/list_rows.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Both drag events use this test, and each case it accepts has its own branch in dropEvent.
bool acceptsDrag(const QMimeData* data) {
    return dragdata::isFileListDrag(data) || !dragdata::localFilesFrom(data).isEmpty();
}

qint64 bytesOf(const QTreeWidgetItem* item) {
    const QVariant bytes = item->data(SelectedFilesView::SizeColumn, SelectedFilesView::kBytesRole);
    if (bytes.isValid()) return bytes.toLongLong();
    // A row written without its count: read the digits of the grouped text, whatever the separator.
    qint64 value = 0;
    // Only the digits count, in order: "1,234,567" and "1 234 567" both give 1234567, and text
    // with no digits gives 0.
    for (QChar c : item->text(SelectedFilesView::SizeColumn))
        if (c.isDigit()) value = value * 10 + c.digitValue();
    return value;
}

}  // namespace

SelectedFilesView::SelectedFilesView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(3);
    setHeaderLabels({tr("Folder"), tr("File"), tr("Size")});
    headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Header clicks sort through sortByHeader, so that Size is ordered by number.
    // Columns keep the widths the settings give them.
    header()->setStretchLastSection(false);
    // With Qt's sorting off the view never reorders rows by itself. Qt's text order would put "9"
    // after "10,000" in the Size column.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &SelectedFilesView::sortByHeader);
    // Rows written by any code land in their sorted place once the list is sorted.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // resorting_ is true while addRow and resort insert rows themselves, so only insertions
        // made elsewhere schedule a sort.
        if (sorted_ && !resorting_) scheduleResort();
    });
    // Item views receive drag events on their viewport, so the viewport must accept drops too.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

int SelectedFilesView::columnOfKey(const QString& key) {
    if (key == QLatin1String("Folder")) return FolderColumn;
    if (key == QLatin1String("File")) return FileColumn;
    if (key == QLatin1String("Size")) return SizeColumn;
    return -1;
}

QString SelectedFilesView::keyAt(int row) const { return rowKey(topLevelItem(row)); }

int SelectedFilesView::rowOfKey(const QString& key) const {
    QTreeWidgetItem* row = findRowByKey(this, key);
    return row ? indexOfTopLevelItem(row) : -1;
}

// A duplicate key leaves the list unchanged. The check box lives in the Folder column, which is
// where isChecked reads it.
bool SelectedFilesView::addRow(const QString& key, const QString& folderText, const QString& fileName, qint64 bytes,
                               const QString& tooltip) {
    if (containsKey(key)) return false;
    auto* item = new QTreeWidgetItem(QStringList{folderText, fileName, formatGroupedSize(bytes)});
    setRowKey(item, key);
    item->setData(SizeColumn, kBytesRole, bytes);
    item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(FolderColumn, Qt::Unchecked);
    if (!tooltip.isEmpty())
        for (int column = FolderColumn; column <= SizeColumn; ++column) item->setToolTip(column, tooltip);
    resorting_ = true;  // placed right away below, not later
    addTopLevelItem(item);
    resorting_ = false;
    // The sort runs here, not on a queued call, so the caller finds the row at its final place as
    // soon as addRow returns.
    if (sorted_) resort();
    return true;
}

qint64 SelectedFilesView::sizeAt(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // topLevelItem gives null for a row out of range, so such a row reads as 0 bytes, just as
    // isChecked reads it as unchecked.
    return item ? bytesOf(item) : 0;
}

bool SelectedFilesView::isChecked(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->checkState(FolderColumn) == Qt::Checked;
}

void SelectedFilesView::setChecked(int row, bool checked) {
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setCheckState(FolderColumn, checked ? Qt::Checked : Qt::Unchecked);
}

int SelectedFilesView::checkedCount() const {
    int count = 0;
    for (int row = 0; row < rowCount(); ++row)
        if (isChecked(row)) ++count;
    return count;
}

QStringList SelectedFilesView::checkedKeys() const {
    QStringList keys;
    for (int row = 0; row < rowCount(); ++row)
        if (isChecked(row)) keys << keyAt(row);
    return keys;
}

void SelectedFilesView::checkAll(bool checked) {
    for (int row = 0; row < rowCount(); ++row) setChecked(row, checked);
}

void SelectedFilesView::invertChecks() {
    for (int row = 0; row < rowCount(); ++row) setChecked(row, !isChecked(row));
}

void SelectedFilesView::removeChecked() {
    // Going backwards keeps the indexes of rows not yet visited valid after each take.
    // takeTopLevelItem hands the item over, hence the delete.
    for (int row = rowCount() - 1; row >= 0; --row)
        if (isChecked(row)) delete takeTopLevelItem(row);
}

void SelectedFilesView::setSortState(int key, int order) {
    // Out-of-range input falls back: key 5 gives Folder, and order 2 gives ascending. Before the
    // first header click nothing is re-sorted and no indicator is shown.
    sortKey_ = key >= FolderColumn && key <= SizeColumn ? key : FolderColumn;
    sortOrder_ = order == 1 ? 1 : 0;
    if (sorted_) resort();
}

void SelectedFilesView::sortByHeader(int column) {
    if (column < FolderColumn || column > SizeColumn) return;
    BusyCursorGuard busy;
    // With Size ascending, a click on Size makes it descending. A later click on File keeps
    // descending and sorts by File.
    if (column == sortKey_)
        sortOrder_ = sortOrder_ == 0 ? 1 : 0;
    else
        sortKey_ = column;
    sorted_ = true;
    resort();
}

bool SelectedFilesView::lessThan(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const {
    // Equal keys return false both ways, so stable_sort keeps their earlier order. Texts that
    // differ only in case also count as equal.
    if (sortKey_ == SizeColumn) return bytesOf(a) < bytesOf(b);
    return QString::compare(a->text(sortKey_), b->text(sortKey_), Qt::CaseInsensitive) < 0;
}

void SelectedFilesView::scheduleResort() {
    // Many insertions in one turn of the event loop share a single queued sort, and the queued
    // call checks sorted_ again when it runs.
    if (resortPending_) return;
    resortPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            resortPending_ = false;
            if (sorted_) resort();
        },
        Qt::QueuedConnection);
}

void SelectedFilesView::resort() {
    resorting_ = true;
    // takeChildren drops the current item and the selection, so both are saved first. NoUpdate
    // restores the current item without changing the restored selection.
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    std::stable_sort(rows.begin(), rows.end(), [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return sortOrder_ == 0 ? lessThan(a, b) : lessThan(b, a);
    });
    addTopLevelItems(rows);
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(sortKey_, sortOrder_ == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    resorting_ = false;
}

void SelectedFilesView::mousePressEvent(QMouseEvent* event) {
    pressedItem_ = itemAt(event->position().toPoint());
    pressedState_ = pressedItem_ ? pressedItem_->checkState(FolderColumn) : Qt::Unchecked;
    QTreeWidget::mousePressEvent(event);
}

void SelectedFilesView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidgetItem* pressed = pressedItem_;
    const Qt::CheckState before = pressedState_;
    pressedItem_ = nullptr;
    QTreeWidget::mouseReleaseEvent(event);  // toggles the mark when the check box was hit
    // Only a left click that ends on the row it started on counts. The row index is read after the
    // base class has handled the release.
    if (event->button() != Qt::LeftButton || !pressed || itemAt(event->position().toPoint()) != pressed) return;
    const int row = indexOfTopLevelItem(pressed);
    if (row < 0) return;
    if (pressed->checkState(FolderColumn) != before)
        emit rowCheckClicked(row);
    else
        emit rowTextClicked(row);
}

void SelectedFilesView::dragEnterEvent(QDragEnterEvent* event) {
    if (!acceptsDrag(event->mimeData())) {
        // When the enter event is ignored, no move or drop events follow for this drag.
        event->ignore();
        return;
    }
    setFocus();
    event->acceptProposedAction();
}

void SelectedFilesView::dragMoveEvent(QDragMoveEvent* event) {
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    setFocus();
    event->acceptProposedAction();
}

void SelectedFilesView::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    // A file-list drag is tested first, so data that also carries local files still goes to
    // fileListDropped.
    if (dragdata::isFileListDrag(mime)) {
        emit fileListDropped();
        event->acceptProposedAction();
        return;
    }
    if (!dragdata::localFilesFrom(mime).isEmpty()) {
        emit filesDropped(mime);
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}
