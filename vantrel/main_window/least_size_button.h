// A push button never smaller than a given size, and larger when its caption needs it (Execute and
// Exit keep their starting size at any font that fits it).
#pragma once

#include <QPushButton>

class LeastSizeButton : public QPushButton {
public:
    LeastSizeButton(const QString& caption, QSize least, QWidget* parent)
        : QPushButton(caption, parent), least_(least) {}

    QSize sizeHint() const override { return QPushButton::sizeHint().expandedTo(least_); }
    QSize minimumSizeHint() const override { return QPushButton::minimumSizeHint().expandedTo(least_); }

private:
    QSize least_;
};
