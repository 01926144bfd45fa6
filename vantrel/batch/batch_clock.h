// The clock that dates a batch log; tests hand in a fixed moment.
#pragma once

#include <QDateTime>
#include <functional>

using BatchClock = std::function<QDateTime()>;

inline BatchClock systemClock() {
    return [] { return QDateTime::currentDateTime(); };
}
