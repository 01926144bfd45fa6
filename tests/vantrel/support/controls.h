// Controls of a window found by their object names, as the window names them for the settings,
// the tests and anyone scripting it.
#pragma once

#include <QByteArray>
#include <QGroupBox>
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdlib>
#include <cstdio>

// The child of `owner` named `name`; the test program stops at once when there is none.
template <typename T>
T* control(const QObject& owner, const QString& name) {
    T* found = owner.findChild<T*>(name);
    if (!found) {
        std::fprintf(stderr, "no %s named %s\n", T::staticMetaObject.className(), name.toUtf8().constData());
        std::abort();
    }
    return found;
}

// The page of tab i of the main window (ActionFrame0 to ActionFrame2).
inline QGroupBox* actionFrame(const QObject& window, std::size_t i) {
    return control<QGroupBox>(window, QStringLiteral("ActionFrame%1").arg(i));
}
