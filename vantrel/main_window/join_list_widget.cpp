/*
 * Provides one of the Join tab's two single-column lists, index 0 for the left channel and
 * otherwise the right, whose rows carry a key under kRowKeyRole that is unique within the list.
 * The lists reach each other through partner_: hovering a row bolds it and the partner's row at
 * the same position. Rows are dragged within or across the lists as mime data naming list, row and
 * key, and are moved by the receiving list's dropEvent. File-list and local-file drops go to the
 * owner as signals. While the pointer hovers or drags near the top or bottom edge, timer_ scrolls
 * one line per tick.
 */
#include "main_window/join_list_widget.h"

#include "main_window/list_rows.h"

#include "main_window/join_tab_drag_mime.h"
#include "main_window/join_tab_scroll_zone.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

namespace {
constexpr int kScrollIntervalMs = 200;

// Only these two kinds get the drop highlight and edge scrolling in dragMoveEvent; local files
// from elsewhere only take the focus.
bool carriesOwnDrag(const QMimeData* data) {
    return dragdata::joinRowFrom(data).has_value() || dragdata::isFileListDrag(data);
}
}  // namespace

JoinListWidget::JoinListWidget(int index, QWidget* parent) : QTreeWidget(parent), index_(index) {
    setColumnCount(1);
    setHeaderLabels({index == 0 ? tr("Left Channel Files") : tr("Right Channel Files")});
    headerItem()->setData(0, kRowKeyRole, QStringLiteral("FileName"));
    // Columns keep the widths the settings give them.
    header()->setStretchLastSection(false);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Our own drags and scroll timer replace the view's built-in ones.
    setDragEnabled(false);
    setAutoScroll(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // ownTimer_ ticks every 200 ms and scrolls one line per tick while it is the timer in use.
    ownTimer_.setInterval(kScrollIntervalMs);
    connect(&ownTimer_, &QTimer::timeout, this, &JoinListWidget::onTimerTick);
}

// A null timer, or the one already in use, changes nothing. The old timer is stopped so it cannot
// keep scrolling. Only a timer other than ownTimer_ is disconnected, so ownTimer_ stays connected
// to onTimerTick.
void JoinListWidget::setScrollTimer(QTimer* timer) {
    if (!timer || timer == timer_) return;
    timer_->stop();
    if (timer_ != &ownTimer_) disconnect(timer_, &QTimer::timeout, this, &JoinListWidget::onTimerTick);
    timer_ = timer;
    connect(timer_, &QTimer::timeout, this, &JoinListWidget::onTimerTick);
}

void JoinListWidget::onTimerTick() { scrollOneLine(); }

QString JoinListWidget::keyAt(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, kRowKeyRole).toString() : QString();
}

QString JoinListWidget::textAt(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(0) : QString();
}

QStringList JoinListWidget::keys() const {
    QStringList out;
    for (int row = 0; row < rowCount(); ++row) out << keyAt(row);
    return out;
}

int JoinListWidget::rowOfKey(const QString& key) const {
    for (int row = 0; row < rowCount(); ++row)
        if (keyAt(row) == key) return row;
    return -1;
}

// A key already in the list is refused with false and nothing is added. A position from 0 to
// rowCount()-1 inserts before that row; any other position appends. For example, with 3 rows,
// position -1 or 3 appends.
bool JoinListWidget::insertRow(int position, const QString& key, const QString& text, const QString& tooltip) {
    if (containsKey(key)) return false;
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kRowKeyRole, key);
    if (!tooltip.isEmpty()) item->setToolTip(0, tooltip);
    if (position >= 0 && position < rowCount())
        insertTopLevelItem(position, item);
    else
        addTopLevelItem(item);
    return true;
}

void JoinListWidget::removeRow(int row) { delete takeTopLevelItem(row); }

void JoinListWidget::clearRows() {
    clearDropHighlight();
    clear();
}

QList<int> JoinListWidget::selectedRows() const {
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row)
        if (topLevelItem(row)->isSelected()) rows << row;
    return rows;
}

// The current item wins when it is selected; otherwise the first selected row in list order is
// returned, or -1 when none is selected.
int JoinListWidget::selectedRow() const {
    QTreeWidgetItem* current = currentItem();
    if (current && current->isSelected()) return indexOfTopLevelItem(current);
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void JoinListWidget::selectOnly(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return;
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

QPersistentModelIndex JoinListWidget::indexOfRow(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
}

// highlight_ is a persistent index, so its row follows insertions and removals above it. It turns
// invalid when its own row is removed.
int JoinListWidget::dropHighlightRow() const { return highlight_.isValid() ? highlight_.row() : -1; }

void JoinListWidget::markHighlight(const QPersistentModelIndex& index, bool on) {
    if (!index.isValid()) return;
    QTreeWidgetItem* item = itemFromIndex(index);
    if (!item) return;
    if (on) {
        QColor color = palette().color(QPalette::Highlight);
        color.setAlpha(90);
        item->setBackground(0, color);
    } else {
        item->setBackground(0, QBrush());
    }
}

// Asking for the row already highlighted does nothing. Otherwise the old row is unmarked before
// the new one is marked, and a negative row only clears the highlight.
void JoinListWidget::setDropHighlightRow(int row) {
    const QPersistentModelIndex next = row >= 0 ? indexOfRow(row) : QPersistentModelIndex();
    if (next == highlight_) return;
    markHighlight(highlight_, false);
    highlight_ = next;
    markHighlight(highlight_, true);
}

int JoinListWidget::boldRow() const { return bold_.isValid() ? bold_.row() : -1; }

void JoinListWidget::setRowBold(const QPersistentModelIndex& index, bool bold) {
    // A row that left the list meanwhile (Remove, Swap, Match) has an invalid index and is skipped.
    if (!index.isValid()) return;
    QTreeWidgetItem* item = itemFromIndex(index);
    if (!item) return;
    QFont font = item->font(0);
    if (font.bold() == bold) return;
    font.setBold(bold);
    item->setFont(0, font);
}

// Returns the row where the moved row ends, the row itself when nothing moves, or -1 for a row
// outside the source. Within one list of a, b, c, d, dragging a (row 0) onto c (row 2) works like
// this: removing a shifts the persistent highlight to row 1, so a is inserted there, giving b, a,
// c, d and returning 1. Without a highlighted row, the row is appended and the last row is
// returned. The moved row's text also becomes its tooltip.
int JoinListWidget::moveRowFrom(JoinListWidget& source, int row) {
    if (row < 0 || row >= source.rowCount()) return -1;
    const QString key = source.keyAt(row);
    const QString text = source.textAt(row);
    if (&source == this && dropHighlightRow() == row) {
        // Dropped on itself: nothing moves.
        clearDropHighlight();
        selectOnly(row);
        return row;
    }
    if (&source != this && containsKey(key)) {
        // Keys are unique within a list: the row stays in its own list rather than leaving both.
        clearDropHighlight();
        return row;
    }
    source.removeRow(row);
    const int at = dropHighlightRow();  // read after the removal
    insertRow(at, key, text, text);
    const int placed = at >= 0 ? at : rowCount() - 1;
    clearDropHighlight();
    selectOnly(placed);
    return placed;
}

// Two text lines of the main window's font, or of the list's own font without a window. A 16-pixel
// line height gives a 32-pixel zone.
int JoinListWidget::scrollZoneDepth() const {
    const QWidget* main = window();
    return 2 * QFontMetrics(main ? main->font() : font()).height();
}

// A running timer is left alone, since QTimer::start would restart its interval, and every pointer
// move would then delay the next scroll step.
void JoinListWidget::applyScrollZone(int y) {
    switch (scrollZoneAt(y, viewport()->height(), scrollZoneDepth())) {
        case ScrollZone::Up:
            scrollDirection_ = -1;
            if (!timer_->isActive()) timer_->start();
            break;
        case ScrollZone::Down:
            scrollDirection_ = 1;
            if (!timer_->isActive()) timer_->start();
            break;
        case ScrollZone::None:
            timer_->stop();
            break;
    }
}

void JoinListWidget::scrollOneLine() {
    verticalScrollBar()->triggerAction(scrollDirection_ < 0 ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
}

// Both lists' bold rows are cleared first, so moving off the rows leaves nothing bold. A row
// becomes bold only when the partner has a row at the same position: with 5 rows here and 3 in the
// partner, hovering row 4 bolds nothing. The scroll zone is still applied then, but not when
// either list is empty, which returns earlier.
void JoinListWidget::showPairAt(const QPoint& pos) {
    if (!partner_ || rowCount() == 0 || partner_->rowCount() == 0) return;
    setRowBold(bold_, false);
    partner_->setRowBold(partner_->bold_, false);
    bold_ = QPersistentModelIndex();
    partner_->bold_ = QPersistentModelIndex();

    QTreeWidgetItem* under = itemAt(pos);
    const int row = under ? indexOfTopLevelItem(under) : -1;
    applyScrollZone(pos.y());
    if (row < 0 || row >= partner_->rowCount()) return;  // no partner row: nothing is bold

    bold_ = indexOfRow(row);
    partner_->bold_ = partner_->indexOfRow(row);
    scrollToItem(under);
    partner_->scrollToItem(partner_->topLevelItem(row));
    setRowBold(bold_, true);
    partner_->setRowBold(partner_->bold_, true);
}

void JoinListWidget::mousePressEvent(QMouseEvent* event) {
    pressPosition_ = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pressPosition_);
    pressRow_ = item ? indexOfTopLevelItem(item) : -1;
    QTreeWidget::mousePressEvent(event);
}

void JoinListWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // With only the left button held, the base class never sees the move, so the view's own drag
    // selection does not run. A drag starts once the pointer is startDragDistance from the press
    // in Manhattan length. pressRow_ is reset first, so one press starts at most one drag.
    if (event->buttons() == Qt::LeftButton) {
        if (pressRow_ >= 0 && (pos - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
            const int row = pressRow_;
            pressRow_ = -1;
            beginRowDrag(row);
        }
        return;
    }
    // Hover pairing runs only when no button is held.
    if (event->buttons() == Qt::NoButton) showPairAt(pos);
    QTreeWidget::mouseMoveEvent(event);
}

void JoinListWidget::beginRowDrag(int row) {
    if (row < 0 || row >= rowCount()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragdata::joinRowData({index_, row, keyAt(row)}));
    // exec returns once the drag ends; the row is moved by the receiving list's dropEvent, not
    // here.
    drag->exec(Qt::MoveAction);
}

void JoinListWidget::keyPressEvent(QKeyEvent* event) {
    // The pressed key counts as held: some platforms leave a modifier key out of its own event.
    Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // For example, pressing Ctrl while Shift is held gives Shift and Ctrl together, which falls
    // back to single selection.
    if (event->key() == Qt::Key_Shift) held |= Qt::ShiftModifier;
    if (event->key() == Qt::Key_Control) held |= Qt::ControlModifier;
    // Several rows may be selected only while Shift alone or Ctrl alone is held.
    setSelectionMode(held == Qt::ShiftModifier || held == Qt::ControlModifier ? QAbstractItemView::ExtendedSelection
                                                                              : QAbstractItemView::SingleSelection);
    QTreeWidget::keyPressEvent(event);
}

void JoinListWidget::keyReleaseEvent(QKeyEvent* event) {
    // Any key release returns to single selection until the next press sets the mode again.
    setSelectionMode(QAbstractItemView::SingleSelection);
    QTreeWidget::keyReleaseEvent(event);
}

void JoinListWidget::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    // Drags that carry nothing the list takes are refused here, so no drop follows.
    if (carriesOwnDrag(mime) || !dragdata::localFilesFrom(mime).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void JoinListWidget::dragMoveEvent(QDragMoveEvent* event) {
    const QMimeData* mime = event->mimeData();
    // During a row or file-list drag, the row under the pointer is both highlighted and selected,
    // and empty space clears the selection. The pointer height also steers the edge scroll.
    if (carriesOwnDrag(mime)) {
        const QPoint pos = event->position().toPoint();
        QTreeWidgetItem* under = itemAt(pos);
        const int row = under ? indexOfTopLevelItem(under) : -1;
        setDropHighlightRow(row);
        if (row >= 0)
            selectOnly(row);
        else
            clearSelection();
        applyScrollZone(pos.y());
        setFocus();
        event->acceptProposedAction();
        return;
    }
    if (!dragdata::localFilesFrom(mime).isEmpty()) {
        setFocus();
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void JoinListWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    // Once the drag has left, there is no pointer height to steer the scrolling.
    stopEdgeScroll();
    event->accept();
}

void JoinListWidget::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (const auto ref = dragdata::joinRowFrom(mime)) {
        // The mime data names the list by index: this list when it matches index_, otherwise
        // partner_, which is used only if its index matches too. When the stored row no longer
        // holds the stored key, the key is looked up, and a key that is gone moves nothing.
        JoinListWidget* source = ref->list == index_ ? this : partner_;
        if (source && source->index() == ref->list) {
            // The lists may have changed since the drag began: find the row by its key.
            int row = ref->row;
            if (source->keyAt(row) != ref->key) row = source->rowOfKey(ref->key);
            if (row >= 0) moveRowFrom(*source, row);
        }
        stopEdgeScroll();
        event->acceptProposedAction();
        return;
    }
    if (dragdata::isFileListDrag(mime)) {
        // A file-list drag never reaches moveRowFrom, so the highlight left by dragMoveEvent is
        // cleared here.
        emit fileListDropped(this);
        clearDropHighlight();
        stopEdgeScroll();
        event->acceptProposedAction();
        return;
    }
    if (!dragdata::localFilesFrom(mime).isEmpty()) {
        // Local files get no highlight in dragMoveEvent, so only the mime data is passed on.
        emit filesDropped(this, mime);
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}
