// The fixed pieces of a batch log. Every piece ends with CR LF, as the log is copied verbatim.
#pragma once

#include <QDateTime>
#include <QString>

namespace batch_log {

inline const QString kEndOfLine = QStringLiteral("\r\n");

// "Split Audio Files - 7 Mar 2024 at 09:05 pm" + CR LF, the month abbreviated in the current locale.
QString openingLine(const QString& title, const QDateTime& when);
// 40 "=" + CR LF.
QString ruler();
QString cancelledLine();

}  // namespace batch_log
