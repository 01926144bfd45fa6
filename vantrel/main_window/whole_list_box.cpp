#include "main_window/whole_list_box.h"

#include <QEvent>

WholeListBox::WholeListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
