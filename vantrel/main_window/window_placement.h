// Start-up placement of the main window: a stored position whose title bar would be on no screen
// (a monitor since removed, a smaller desktop) is moved onto the primary screen.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

// The position for a window whose frame would stand at `frame`, with a title bar `titleHeight`
// pixels high. It stays where it is while a piece of its title bar big enough to take hold of (at
// least half its height, and 100 pixels of its width or the whole width) lies on one of `screens`;
// otherwise it moves the least distance that puts the whole window in `primary`, its top-left corner
// first when it is larger than that.
QPoint reachablePosition(const QRect& frame, int titleHeight, const QList<QRect>& screens, const QRect& primary);

// Applies reachablePosition to `window` with the screens' available areas.
void keepTitleBarReachable(QWidget& window);
