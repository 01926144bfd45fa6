/*
 * Sends a snapshot to the Split or Join runner and builds the log pieces both runners share: the
 * dated opening line, the ruler and the cancelled line. recordNewFolder collects the distinct
 * folders Explore opens.
 */
#include "batch/batch_run.h"

#include "batch/join_batch.h"
#include "batch/split_batch.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
struct BatchLog {
    Q_DECLARE_TR_FUNCTIONS(BatchLog)
};
}  // namespace

BatchOutcome runBatch(const BatchSnapshot& snapshot, BatchHost& host, OverwritePrompt& prompt,
                      const BatchClock& clock) {
    switch (snapshot.kind) {
        case BatchKind::Split:
            return runSplitBatch(snapshot.split, host, prompt, clock);
        case BatchKind::Join:
            return runJoinBatch(snapshot.join, host, prompt, clock);
        case BatchKind::None:
            break;
    }
    // BatchKind::None writes no log and gives an outcome with no folders.
    return {};
}

void recordNewFolder(QStringList& folders, const QString& folder) {
    // Case-sensitive, so "C:/A/" and "c:/a/" are both kept.
    if (!folders.contains(folder, Qt::CaseSensitive)) folders.append(folder);
}

namespace batch_log {

QString openingLine(const QString& title, const QDateTime& when) {
    const QDate date = when.date();
    const QTime time = when.time();
    // The year is padded to four digits: 987 gives "0987".
    const QString day = QString::number(date.day()) + u' ' + QLocale().monthName(date.month(), QLocale::ShortFormat) +
                        u' ' + QString::number(date.year()).rightJustified(4, u'0');
    // A 12-hour clock with lower-case am/pm whatever the locale says: 00:30 reads 12:30 am.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const QString clock = QStringLiteral("%1:%2 %3")
                              .arg(hour12, 2, 10, QChar(u'0'))
                              .arg(time.minute(), 2, 10, QChar(u'0'))
                              .arg(time.hour() < 12 ? BatchLog::tr("am") : BatchLog::tr("pm"));
    // The title carries its own " - ", so %1%2 joins title and day directly.
    return BatchLog::tr("%1%2 at %3").arg(title, day, clock) + kEndOfLine;
}

QString ruler() { return QString(40, u'=') + kEndOfLine; }

QString cancelledLine() { return BatchLog::tr("Operation Cancelled.") + kEndOfLine; }

}  // namespace batch_log
