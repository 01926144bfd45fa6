/*
 * Decides where the main window may stand at start-up: keepTitleBarReachable gathers each screen's
 * available area and the style's title-bar height, and reachablePosition, using plain rectangles
 * only, keeps or clamps the position.
 */
#include "main_window/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kGrip = 100;  // pixels of title bar a pointer can comfortably take hold of

// Example: start 1900, length 800 and an area from 0 to 1920 give min(1900, 1120) = 1120; when
// length exceeds areaLength, the max returns areaStart instead.
int clampInto(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

QPoint reachablePosition(const QRect& frame, int titleHeight, const QList<QRect>& screens, const QRect& primary) {
    // A style reporting zero height still gets a one-pixel bar to test.
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), std::max(titleHeight, 1)));
    const int wide = std::min(kGrip, frame.width());
    for (const QRect& screen : screens) {
        const QRect shown = titleBar.intersected(screen);
        // Doubling the shown height tests for at least half the bar without integer division.
        if (shown.width() >= wide && shown.height() * 2 >= titleBar.height()) return frame.topLeft();
    }
    return {clampInto(frame.x(), frame.width(), primary.x(), primary.width()),
            clampInto(frame.y(), frame.height(), primary.y(), primary.height())};
}

void keepTitleBarReachable(QWidget& window) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    const QPoint place =
        reachablePosition(window.frameGeometry(), window.style()->pixelMetric(QStyle::PM_TitleBarHeight), screens,
                          primary->availableGeometry());
    if (place != window.pos()) window.move(place);
}
