// Drives another program's windows on an X server the way a user does: finds top-level windows by
// title and sends real pointer and key events through the XTEST extension.
#pragma once

#include <QPoint>
#include <QString>
#include <memory>

class X11Driver {
public:
    X11Driver();
    ~X11Driver();
    X11Driver(const X11Driver&) = delete;
    X11Driver& operator=(const X11Driver&) = delete;

    // False when there is no display or no XTEST extension.
    bool ready() const;
    // The screen position of the top-left corner of the viewable top-level window with this title;
    // nullopt-like (-1, -1) when there is none.
    QPoint windowOrigin(const QString& title) const;
    bool windowShown(const QString& title) const { return windowOrigin(title) != QPoint(-1, -1); }
    // Gives the window the keyboard focus (there is no window manager under Xvfb).
    bool focusWindow(const QString& title) const;
    void click(QPoint screenPosition) const;
    enum class Modifier { None, Alt, Control };
    // A key by its X keysym name ("Escape", "Return", "y"), with a modifier held when asked.
    void key(const char* keysymName, Modifier modifier = Modifier::None) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
