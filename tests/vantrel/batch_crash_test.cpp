// A Split or Join item in a process of its own (batch_child.cpp), traced and killed with strace:
// each output is written once (the library renames its finished file over the program's staging
// temporary, and the program's set renames that into place; nothing is copied but the Join backup),
// every temporary is synced before its rename and the folder after; killed at any step the item
// adds to its commit, each target holds its old file or its new one and the next job naming the
// targets makes the set whole with no hidden file left; SIGINT, SIGTERM and SIGHUP leave no hidden
// file. The Join item's backup and output are one set: never a new .orig without the joined file,
// nor a left-over one.
#include "batch_harness.h"
#include "child_wait.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <map>

using namespace harness;

namespace {

QString quoted(const QString& text) { return u'\'' + text + u'\''; }

bool straceAvailable() { return fixture::run_command("strace -V >/dev/null 2>&1") == 0; }

// The child's exit status, run under strace with `options` when they are given (its log to `log`).
int runChild(const QStringList& args, const QString& options = {}, const QString& log = {}) {
    QString command;
    if (!options.isEmpty())
        command =
            QStringLiteral("strace -f -qq -E LSAN_OPTIONS=detect_leaks=0 -o ") + quoted(log) + u' ' + options + u' ';
    command += quoted(QStringLiteral(BATCH_CHILD));
    for (const QString& arg : args) command += u' ' + quoted(arg);
    command += QStringLiteral(" >/dev/null 2>&1");
    return fixture::run_command(command.toStdString());
}

// One item and the files around it: its inputs, and its two targets as they were before it ran.
struct Scene {
    enum Kind { Split, JoinOverOldBackup, JoinWithNewBackup };
    Kind kind = Split;
    QString folder;
    QString targets[2];  // split: left and right; join: backup, then output (the left input)
    QByteArray oldBytes[2];
    bool existed[2] = {true, true};
    QStringList args;

    Scene(Kind k, const QString& dir) : kind(k), folder(dir) {
        if (kind == Split) {
            targets[0] = path("s.l.wav");
            targets[1] = path("s.r.wav");
            oldBytes[0] = "the earlier s.l.wav";
            oldBytes[1] = "the earlier s.r.wav";
            args = QStringList{QStringLiteral("split"), path("s.wav")};
        } else {
            targets[0] = path("v_L.orig.wav");
            targets[1] = path("v_L.wav");
            oldBytes[0] = "the earlier backup";
            existed[0] = kind == JoinOverOldBackup;
            args = QStringList{QStringLiteral("join"), path("v_L.wav"), path("v_R.wav")};
        }
    }
    QString path(const QString& name) const { return folder + u'/' + name; }

    // Puts every file back as it was before the item, and nothing else.
    bool restore() {
        for (const QString& name : folderEntries(folder))
            if (!QFile::remove(path(name))) return false;
        if (kind == Split) return writeSound(path("s.wav"), stereoWav(4800, 1)) && writeOld(0) && writeOld(1);
        if (!writeSound(path("v_L.wav"), monoWav(4800, 2)) || !writeSound(path("v_R.wav"), monoWav(4800, 3)))
            return false;
        oldBytes[1] = fileBytes(targets[1]);
        return !existed[0] || writeOld(0);
    }
    bool writeOld(int k) const { return writeBytes(targets[k], oldBytes[k]); }
    QStringList plainEntries() const {
        QStringList names = kind == Split ? QStringList{"s.l.wav", "s.r.wav", "s.wav"}
                                          : QStringList{"v_L.orig.wav", "v_L.wav", "v_R.wav"};
        if (!existed[0] && !QFile::exists(targets[0])) names.removeAll(QStringLiteral("v_L.orig.wav"));
        return names;
    }
    // "old", "new" or "neither" for each target.
    QString stateOf(int k, const QByteArray& newBytes) const {
        const bool present = QFile::exists(targets[k]);
        const QByteArray bytes = fileBytes(targets[k]);
        if (present && bytes == newBytes) return QStringLiteral("new");
        if (existed[k] ? present && bytes == oldBytes[k] : !present) return QStringLiteral("old");
        return QStringLiteral("neither");
    }
};

void addSceneColumn() { QTest::addColumn<int>("kind"); }

const char* const kKindNames[] = {"split", "join over an old backup", "join with a new backup"};

// One traced call: its name, the paths it named (with -y) and its result.
struct Call {
    QString name;
    QStringList paths;
    bool done = false;
};

QList<Call> tracedCalls(const QString& log) {
    QList<Call> calls;
    // No raw string literals: moc misreads them inside a macro's arguments.
    const QRegularExpression call(QStringLiteral("^\\d+ +(\\w+)\\((.*)\\) += (-?\\d+)"));
    const QRegularExpression quotedName(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpression annotated(QStringLiteral("\\d+<([^>]*)>"));
    for (const QString& line : QString::fromUtf8(fileBytes(log)).split(u'\n')) {
        const auto m = call.match(line);
        if (!m.hasMatch()) continue;
        Call c{m.captured(1), {}, m.captured(3) != QLatin1String("-1")};
        for (auto it = quotedName.globalMatch(m.captured(2)); it.hasNext();) c.paths << it.next().captured(1);
        if (c.paths.isEmpty())
            for (auto it = annotated.globalMatch(m.captured(2)); it.hasNext();) c.paths << it.next().captured(1);
        calls << c;
    }
    return calls;
}

}  // namespace

class BatchCrashTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString folder_;

private slots:
    void init() {
        if (!straceAvailable()) QSKIP("strace is not installed");
        QVERIFY(dir_.isValid());
        folder_ = makeTestFolder(dir_);
    }

    // The item's renames and links, read back from strace: each output the library writes is renamed
    // over its staging temporary, then into place with the rest of the item's set.
    void eachOutputIsWrittenOnce_data() {
        addSceneColumn();
        QTest::addColumn<int>("staged");  // outputs the library writes
        QTest::addColumn<int>("links");
        // Backups, of the targets that existed (the staging files the library replaces need none).
        QTest::newRow(kKindNames[0]) << int(Scene::Split) << 2 << 2;
        QTest::newRow(kKindNames[1]) << int(Scene::JoinOverOldBackup) << 1 << 2;
        QTest::newRow(kKindNames[2]) << int(Scene::JoinWithNewBackup) << 1 << 1;
    }
    void eachOutputIsWrittenOnce() {
        QFETCH(int, kind);
        QFETCH(int, staged);
        QFETCH(int, links);
        Scene s(Scene::Kind(kind), folder_);
        QVERIFY(s.restore());
        const QString log = folder_ + QStringLiteral(".strace");
        QCOMPARE(
            runChild(s.args, QStringLiteral("-e trace=rename,renameat,renameat2,link,linkat,copy_file_range,sendfile"),
                     log),
            0);
        std::map<QString, int> count;
        QStringList renamedTo, stagingRenamedOver;
        for (const Call& c : tracedCalls(log)) {
            if (!c.done) continue;
            ++count[c.name];
            if (c.name.startsWith(QLatin1String("rename"))) {
                QVERIFY2(c.paths.size() == 2, qPrintable(c.paths.join(u',')));
                QVERIFY2(c.paths[0].startsWith(u'.') && c.paths[0].contains(QLatin1String(".part")),
                         qPrintable(c.paths[0]));
                if (c.paths[1].startsWith(u'.'))
                    stagingRenamedOver << c.paths[1];
                else
                    renamedTo << c.paths[1];
            }
        }
        qInfo("%s: %d renames, %d links", kKindNames[kind], count["rename"] + count["renameat"] + count["renameat2"],
              count["link"] + count["linkat"]);
        QFile::remove(log);
        QCOMPARE(renamedTo, (QStringList{QFileInfo(s.targets[0]).fileName(), QFileInfo(s.targets[1]).fileName()}));
        QCOMPARE(stagingRenamedOver.size(), staged);
        QCOMPARE(stagingRenamedOver.removeDuplicates(), qsizetype(0));
        QCOMPARE(count["link"] + count["linkat"], links);
        // Only the Join backup is a copy.
        QCOMPARE(count["copy_file_range"] + count["sendfile"] > 0, kind != Scene::Split);
        QCOMPARE(folderEntries(folder_), s.plainEntries());
    }

    // Outputs above the write-back step: each temporary, the Join backup's copy included, has its
    // write-back started as it is written, is synced once before its rename, and the folder after.
    void everyTemporaryIsSyncedBeforeItsRename() {
        const QString left = folder_ + QStringLiteral("/v_L.wav"), right = folder_ + QStringLiteral("/v_R.wav");
        // 100 seconds of 24-bit noise, a different generator on each side.
        for (const auto& [file, noise] : {std::pair{left, "whitenoise"}, std::pair{right, "pinknoise"}})
            QCOMPARE(fixture::run_command(QStringLiteral("sox -n -r 48000 -b 24 -c 1 %1 synth 100 %2")
                                              .arg(quoted(file), QLatin1String(noise))
                                              .toStdString()),
                     0);
        QVERIFY(writeBytes(folder_ + QStringLiteral("/v_L.orig.wav"), "the earlier backup"));
        const QString log = folder_ + QStringLiteral(".strace");
        QCOMPARE(runChild({QStringLiteral("join"), left, right},
                          QStringLiteral("-y -e trace=fdatasync,fsync,renameat,renameat2,rename,sync_file_range"), log),
                 0);
        std::map<QString, int> syncs, writebacks;
        std::map<QString, QString> writtenAs;  // a staging temporary, and the name its file was written under
        QStringList renamed;
        bool folderSyncedAfter = false;
        for (const Call& c : tracedCalls(log)) {
            if (!c.done || c.paths.isEmpty()) continue;
            const QString file = QFileInfo(c.paths[0]).fileName();
            if (c.name == QLatin1String("sync_file_range")) {
                QVERIFY2(syncs[file] == 0, qPrintable("write-back started after the sync of " + file));
                ++writebacks[file];
            } else if (c.name == QLatin1String("fdatasync")) {
                ++syncs[file];
            } else if (c.name == QLatin1String("fsync") && c.paths[0] == QFileInfo(folder_).canonicalFilePath()) {
                folderSyncedAfter = !renamed.isEmpty() && !renamed.last().startsWith(u'.');
            } else if (c.name.startsWith(QLatin1String("rename"))) {
                QCOMPARE(c.paths.size(), 2);
                QCOMPARE(syncs[c.paths[0]], 1);
                const QString written = writtenAs.count(c.paths[0]) ? writtenAs[c.paths[0]] : c.paths[0];
                QVERIFY2(writebacks[written] > 0, qPrintable("no write-back started for " + written));
                if (c.paths[1].startsWith(u'.')) writtenAs[c.paths[1]] = written;
                renamed << c.paths[1];
                folderSyncedAfter = false;
            }
        }
        QFile::remove(log);
        renamed.removeIf([](const QString& name) { return name.startsWith(u'.'); });
        QCOMPARE(renamed, (QStringList{"v_L.orig.wav", "v_L.wav"}));
        QVERIFY(folderSyncedAfter);
        QCOMPARE(folderEntries(folder_), (QStringList{"v_L.orig.wav", "v_L.wav", "v_R.wav"}));
    }

    // Killed at the nth call of one kind, for every n until the item runs to its end. The commit
    // layer's own tests kill a set at each of its steps (links, syncs, removals, the copies it makes
    // where links are refused); here are the steps the item adds: which files it puts in one set
    // (each rename of the set, with links and without) and the Join backup's copy, which the batch
    // makes itself.
    void killedAtEachStep_data() {
        addSceneColumn();
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("linksRefused");
        for (int kind : {Scene::Split, Scene::JoinOverOldBackup, Scene::JoinWithNewBackup}) {
            QStringList steps{"renameat"};
            if (kind != Scene::Split) steps << "copy_file_range";
            for (const QString& step : steps)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kKindNames[kind], step)))
                    << kind << step << false;
            if (kind == Scene::JoinWithNewBackup) continue;
            QTest::newRow(qPrintable(QStringLiteral("%1, renameat, without links").arg(kKindNames[kind])))
                << kind << QStringLiteral("renameat") << true;
        }
    }
    void killedAtEachStep() {
        QFETCH(int, kind);
        QFETCH(QString, step);
        QFETCH(bool, linksRefused);  // NOLINT(readability-identifier-naming): named through Qt's macro
        Scene s(Scene::Kind(kind), folder_);
        QVERIFY(s.restore());
        QCOMPARE(runChild(s.args), 0);
        const QByteArray newBytes[2] = {fileBytes(s.targets[0]), fileBytes(s.targets[1])};
        QVERIFY(newBytes[0] != s.oldBytes[0] && newBytes[1] != s.oldBytes[1]);
        const QString log = folder_ + QStringLiteral(".strace");
        int kills = 0;
        for (int nth = 1; nth < 60; ++nth) {
            const QString at = QStringLiteral("%1 %2: ").arg(step).arg(nth);
            QVERIFY(s.restore());
            QString options =
                QStringLiteral("-e trace=%1,linkat -e inject=%1:signal=SIGKILL:when=%2").arg(step).arg(nth);
            if (linksRefused) options += QStringLiteral(" -e inject=linkat:error=EPERM");
            const int status = runChild(s.args, options, log);
            if (!fileBytes(log).contains("+++ killed by SIGKILL")) {
                QCOMPARE(status, 0);
                QCOMPARE(s.stateOf(0, newBytes[0]) + s.stateOf(1, newBytes[1]), QStringLiteral("newnew"));
                break;
            }
            ++kills;
            const QString found[2] = {s.stateOf(0, newBytes[0]), s.stateOf(1, newBytes[1])};
            for (int k = 0; k < 2; ++k)
                QVERIFY2(found[k] != QLatin1String("neither"),
                         qPrintable(at + s.targets[k] + " is neither old nor new"));
            QCOMPARE(runChild(QStringList{QStringLiteral("recover")} << s.targets[0] << s.targets[1]), 0);
            const QString after = s.stateOf(0, newBytes[0]) + s.stateOf(1, newBytes[1]);
            QVERIFY2(after == QLatin1String("oldold") || after == QLatin1String("newnew"),
                     qPrintable(at + "a mixed set: " + after));
            // What was whole at the kill stays as it was.
            if (found[0] == found[1]) QCOMPARE(after, found[0] + found[1]);
            QVERIFY2(folderEntries(folder_) == s.plainEntries(), qPrintable(at + folderEntries(folder_).join(u' ')));
        }
        QFile::remove(log);
        qInfo("killed at %d calls", kills);
        QVERIFY(kills > 0);
    }

    // Ended by a signal while it writes, as it syncs, or between its renames: no hidden file stays
    // (the next job naming the targets finishes what a signal between renames left), and the set is
    // whole, all old or all new.
    void endedBySignal_data() {
        addSceneColumn();
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("at");
        for (int kind : {Scene::Split, Scene::JoinOverOldBackup})
            for (const auto& [signal, at] :
                 {std::pair{"SIGTERM", "write:when=3"}, std::pair{"SIGINT", "fdatasync:when=1"},
                  std::pair{"SIGHUP", "renameat:when=1"}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 at %3").arg(kKindNames[kind], signal, at)))
                    << kind << QString::fromLatin1(signal) << QString::fromLatin1(at);
    }
    void endedBySignal() {
        QFETCH(int, kind);
        QFETCH(QString, signal);
        QFETCH(QString, at);
        Scene s(Scene::Kind(kind), folder_);
        QVERIFY(s.restore());
        QCOMPARE(runChild(s.args), 0);
        const QByteArray newBytes[2] = {fileBytes(s.targets[0]), fileBytes(s.targets[1])};
        QVERIFY(s.restore());
        const QString log = folder_ + QStringLiteral(".strace");
        const QString call = at.section(u':', 0, 0);
        runChild(s.args, QStringLiteral("-e trace=%1 -e inject=%2:signal=%3").arg(call, at, signal), log);
        QVERIFY2(fileBytes(log).contains("+++ killed by " + signal.toLatin1()), fileBytes(log).constData());
        QFile::remove(log);
        if (call == QLatin1String("write") || call == QLatin1String("fdatasync"))
            QCOMPARE(folderEntries(folder_), s.plainEntries());
        QCOMPARE(runChild(QStringList{QStringLiteral("recover")} << s.targets[0] << s.targets[1]), 0);
        const QString after = s.stateOf(0, newBytes[0]) + s.stateOf(1, newBytes[1]);
        QVERIFY2(after == QLatin1String("oldold") || after == QLatin1String("newnew"), qPrintable(after));
        QCOMPARE(folderEntries(folder_), s.plainEntries());
    }
};

QTEST_GUILESS_MAIN(BatchCrashTest)
#include "batch_crash_test.moc"
