#include "main_window/whole_list_box.h"

#include <QEvent>
#include <QStyledItemDelegate>

namespace {

// Rows tall enough for ink that reaches past the font's ascent or descent (an underscore in many
// fonts), with the text centred as the list draws it, and a little air above and below.
class InkRoomDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics& metrics = option.fontMetrics;
        const QRect ink = metrics.boundingRect(index.data(Qt::DisplayRole).toString());
        const int below = qMax(0, ink.bottom() + 1 - metrics.descent());
        const int above = qMax(0, -ink.top() - metrics.ascent());
        size.rheight() = qMax(size.height(), metrics.height() + 2 * qMax(below, above) + 4);
        return size;
    }
};

}  // namespace

WholeListBox::WholeListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setItemDelegate(new InkRoomDelegate(this));
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometry(); });
}

QSize WholeListBox::sizeHint() const {
    const int width = qMax(sizeHintForColumn(0), 0);
    int height = 0;
    for (int row = 0; row < count(); ++row) height += qMax(sizeHintForRow(row), 0);
    // A little room on the right so the selection does not touch the last character.
    const int frame = 2 * frameWidth();
    return {width + frame + fontMetrics().averageCharWidth(), height + frame};
}

QSize WholeListBox::minimumSizeHint() const { return sizeHint(); }

void WholeListBox::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}
