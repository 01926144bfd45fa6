// Running a Split or Join batch against a host, an overwrite prompt and a clock, and what the two
// batches share: the log's fixed pieces and the folders Explore opens.
#pragma once

#include "batch/batch_host.h"
#include "batch/batch_snapshot.h"
#include "batch/overwrite_prompt.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The clock that dates a batch log; tests hand in a fixed moment.
using BatchClock = std::function<QDateTime()>;

inline BatchClock systemClock() {
    return [] { return QDateTime::currentDateTime(); };
}

struct BatchOutcome {
    // Folders of the items that succeeded (each with "/", no duplicate, exact comparison): the
    // folders Explore opens.
    QStringList newFolders;
};

// Runs the batch the snapshot asks for; BatchKind::None runs nothing.
BatchOutcome runBatch(const BatchSnapshot& snapshot, BatchHost& host, OverwritePrompt& prompt, const BatchClock& clock);

// Adds a folder unless the list holds exactly that text already.
void recordNewFolder(QStringList& folders, const QString& folder);

// The fixed pieces of a batch log. Every piece ends with CR LF, as the log is copied verbatim.
namespace batch_log {

inline const QString kEndOfLine = QStringLiteral("\r\n");

// "Split Audio Files - 7 Mar 2024 at 09:05 pm" + CR LF, the month abbreviated in the current locale.
QString openingLine(const QString& title, const QDateTime& when);
// 40 "=" + CR LF.
QString ruler();
QString cancelledLine();

}  // namespace batch_log
