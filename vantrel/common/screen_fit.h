// Windows that keep to the screen: a starting size never larger than the room the screen offers,
// at any scale factor or font.
#pragma once

#include <QSize>

class QWidget;

// The room a top-level window has on its screen: the screen's available area less the window
// manager's frame (the style's title bar before the window has a frame).
QSize roomOnScreen(const QWidget& window);

// Resizes a top-level window to `wanted`, or less where the screen has less room.
void resizeWithinScreen(QWidget& window, QSize wanted);
