// One of the two Join lists: rows of mono files (key = full path, text = file name), where row i of the
// left list pairs with row i of the right list. Rows are dragged within and between the two lists,
// files are dragged in from the file list or dropped from the desktop, the list scrolls by itself
// near its edges during a drag, and the pointer shows the pair under it in bold.
#pragma once

#include <QPersistentModelIndex>
#include <QTimer>
#include <QMimeData>
#include <QTreeWidget>

class JoinListWidget : public QTreeWidget {
    Q_OBJECT
public:
    // index 0 is the left list ("Left Channel Files"), 1 the right one ("Right Channel Files").
    explicit JoinListWidget(int index, QWidget* parent = nullptr);

    int index() const { return index_; }
    // The other Join list, for the pair highlight and for rows dragged from it.
    void setPartner(JoinListWidget* partner) { partner_ = partner; }
    JoinListWidget* partner() const { return partner_; }

    // Rows, numbered from 0.
    int rowCount() const { return topLevelItemCount(); }
    QString keyAt(int row) const;
    QString textAt(int row) const;
    QStringList keys() const;
    int rowOfKey(const QString& key) const;
    bool containsKey(const QString& key) const { return rowOfKey(key) >= 0; }
    // Inserts a row before `position` (appends when position is out of range); false when the list
    // already holds the key. An empty tooltip leaves the row without one.
    bool insertRow(int position, const QString& key, const QString& text, const QString& tooltip = QString());
    bool appendRow(const QString& key, const QString& text, const QString& tooltip = QString()) {
        return insertRow(-1, key, text, tooltip);
    }
    void removeRow(int row);
    void clearRows();
    // Selected rows from the first to the last.
    QList<int> selectedRows() const;
    // The one row that Up and Down move: the current row when selected, else the first selected.
    int selectedRow() const;
    // Makes `row` the only selected row and the current one, and scrolls it into view.
    void selectOnly(int row);

    // The row a drag last rested on; -1 when there is none (or it has left the list).
    int dropHighlightRow() const;
    void setDropHighlightRow(int row);
    void clearDropHighlight() { setDropHighlightRow(-1); }

    // The row shown in bold by the pair highlight; -1 when none.
    int boldRow() const;

    // Moves row `row` of `source` to this list, before the drop-highlighted row or at the end. A row
    // dropped on itself, or onto a list that already holds its key, stays where it was. Returns the
    // row's position afterwards in the list that holds it, or -1 when nothing was there to move.
    int moveRowFrom(JoinListWidget& source, int row);

    // Auto-scroll while a drag or the pointer rests near the top or bottom edge: one line per tick
    // of the scroll timer (the window's 200 ms timer once set, else the list's own).
    void setScrollTimer(QTimer* timer);
    QTimer* scrollTimer() const { return timer_; }
    bool isAutoScrolling() const { return timer_->isActive(); }
    int autoScrollDirection() const { return scrollDirection_; }
    void stopEdgeScroll() { timer_->stop(); }
    // Depth of the scroll zones from each edge, in viewport pixels.
    int scrollZoneDepth() const;
    // Applies the scroll zones to a viewport height y.
    void applyScrollZone(int y);
    // The pair highlight for a pointer at viewport point `pos` with no button pressed.
    void showPairAt(const QPoint& pos);

signals:
    // The selection of a file list was dropped here (its files are to be added at the highlight).
    void fileListDropped(JoinListWidget* list);
    // Files were dropped from the desktop (data carries text/uri-list).
    void filesDropped(JoinListWidget* list, const QMimeData* data);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setRowBold(const QPersistentModelIndex& index, bool bold);
    void markHighlight(const QPersistentModelIndex& index, bool on);
    QPersistentModelIndex indexOfRow(int row) const;
    void scrollOneLine();
    void onTimerTick();
    void beginRowDrag(int row);

    int index_;
    JoinListWidget* partner_ = nullptr;
    QPersistentModelIndex highlight_;
    QPersistentModelIndex bold_;
    QTimer ownTimer_;
    QTimer* timer_ = &ownTimer_;
    int scrollDirection_ = 0;  // -1 up, 1 down
    QPoint pressPosition_;
    int pressRow_ = -1;
};
