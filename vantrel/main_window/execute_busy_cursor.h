// The application-wide busy pointer for as long as the guard lives.
#pragma once

#include <QApplication>
#include <QCursor>

class BusyCursorGuard {
public:
    BusyCursorGuard() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursorGuard() { QApplication::restoreOverrideCursor(); }
    BusyCursorGuard(const BusyCursorGuard&) = delete;
    BusyCursorGuard& operator=(const BusyCursorGuard&) = delete;
};
