// The area that holds the tab strip and its pages. It asks for the pages' whole size, and for their
// least size as its own least size, but never for more than a limit (the room the screen leaves):
// on a screen too small for the pages they scroll, while the window keeps to the screen.
#pragma once

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

class PageScrollArea : public QScrollArea {
public:
    explicit PageScrollArea(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // The keyboard belongs to the pages: holding the focus here, outside the tab widget, the
        // area would keep Ctrl+Tab from the tabs and typed keys from every control.
        setFocusPolicy(Qt::NoFocus);
    }

    // The most this area may ask for as its least size; none when either side is negative.
    void setLimit(QSize limit) {
        if (limit == limit_) return;
        limit_ = limit;
        updateGeometry();
    }

    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }

    QSize minimumSizeHint() const override {
        if (!widget()) return QScrollArea::minimumSizeHint();
        QSize least = widget()->minimumSizeHint().expandedTo(widget()->minimumSize());
        if (limit_.width() < 0 || limit_.height() < 0) return least;
        // A side that does not fit gets a scroll bar, which takes room from the other side.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const bool across = least.width() > limit_.width();
        const bool down = least.height() > limit_.height();
        if (across) least.rheight() += bar;
        if (down) least.rwidth() += bar;
        return least.boundedTo(limit_);
    }

protected:
    // The pages' least size changes with their fonts and contents; the window's layout must ask again.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    QSize limit_{-1, -1};
};
