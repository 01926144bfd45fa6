/*
 * Sizes top-level windows to the screen's available area less the window frame, using the style's
 * title-bar height while no frame exists.
 */
#include "common/screen_fit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

QSize roomOnScreen(const QWidget& window) {
    const QScreen* screen = window.screen();
    // With no screen yet, the room is unbounded, so the wanted size is kept.
    if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) frame.setTop(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    return screen->availableGeometry().size().shrunkBy(frame);
}

void resizeWithinScreen(QWidget& window, QSize wanted) { window.resize(wanted.boundedTo(roomOnScreen(window))); }
