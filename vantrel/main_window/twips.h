// Twips (1/1440 inch) to pixels and back with a widget's logical dpi: the stored layout and the
// starting sizes are kept in twips.
#pragma once

#include <QWidget>
#include <cmath>

inline int twipsToPixelsX(const QWidget& widget, double twips) {
    return static_cast<int>(std::lround(twips * widget.logicalDpiX() / 1440.0));
}
inline int twipsToPixelsY(const QWidget& widget, double twips) {
    return static_cast<int>(std::lround(twips * widget.logicalDpiY() / 1440.0));
}
inline double pixelsToTwipsX(const QWidget& widget, int pixels) { return pixels * 1440.0 / widget.logicalDpiX(); }
inline double pixelsToTwipsY(const QWidget& widget, int pixels) { return pixels * 1440.0 / widget.logicalDpiY(); }
