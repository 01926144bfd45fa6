// The outputs of a Split row or a Join pair are one set on the shared commit layer: a refusal or a
// fault at any step leaves every existing file byte-identical and no temporary file behind, and
// the item is "Failed"; a symbolically linked target is written through and the link stays.
#include "batch/batch_run.h"
#include "batch/join_batch.h"
#include "batch/split_batch.h"
#include "batch_harness.h"
#include "child_wait.h"

#include "output_commit/fault_injection.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <utility>

using namespace harness;
namespace faults = output_commit::testing;

namespace {

// Every file under `folder` (hidden ones and links included) with its bytes; a link maps to
// "-> " and its target.
std::map<QString, QByteArray> snapshotOf(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString key = path.mid(folder.size() + 1);
        if (info.isSymLink())
            files[key] = "-> " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            files[key] = "<folder>";
        else
            files[key] = fileBytes(path);
    }
    return files;
}

QByteArray littleEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<char>((value >> (8 * k)) & 0xffu);
    return bytes;
}

}  // namespace

class BatchOutputsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString folder_;

    QString path(const QString& name) const { return folder_ + u'/' + name; }

    QString splitOnce(const QString& source) {
        SplitOptions options;
        options.rows = {{folder_, path(source), true}};
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::YesToAll};
        runSplitBatch(options, host, prompt, fixedClock());
        return host.log;
    }

    QString joinOnce(JoinNameOption name) {
        JoinOptions options;
        options.leftPaths = {path("v_L.wav")};
        options.rightPaths = {path("v_R.wav")};
        options.name = name;
        RecordingHost host;
        ScriptedOverwrite prompt;
        prompt.answers = {OverwriteAnswer::YesToAll};
        runJoinBatch(options, host, prompt, fixedClock());
        return host.log;
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        folder_ = makeTestFolder(dir_);
    }
    void cleanup() { faults::clear_faults(); }

    // Each case makes its own existing files; the item must fail and change none of them.
    void failuresChangeNothing_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("fault");
        for (const char* job : {"split", "join with backup"})
            for (const char* fault :
                 {"the library's last rename fails", "the item's first rename fails", "the item's second rename fails",
                  "target is a folder", "target may not be written"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(job, fault))) << job << fault;
        QTest::newRow("split, both outputs name one file") << "split"
                                                           << "one file twice";
        // The backup is a copy of the input the output replaces: one that is not whole fails the item.
        QTest::newRow("join with backup, its source shrinks as it is copied") << "join with backup"
                                                                              << "source shrinks";
        QTest::newRow("join with backup, the copy's close fails") << "join with backup"
                                                                  << "copy's close fails";
    }
    void failuresChangeNothing() {
        QFETCH(QString, job);
        QFETCH(QString, fault);
        const bool split = job == "split";
        QVERIFY(writeSound(path("s.wav"), stereoWav(500, 1)));
        QVERIFY(writeSound(path("v_L.wav"), monoWav(400, 2)));
        QVERIFY(writeSound(path("v_R.wav"), monoWav(400, 3)));
        // The two outputs of the item, both existing: split's left and right; join's backup and output.
        const QString first = split ? path("s.l.wav") : path("v_L.orig.wav");
        const QString second = split ? path("s.r.wav") : path("v_L.wav");
        if (split)
            QVERIFY(writeBytes(first, "old left"));
        else
            QVERIFY(writeBytes(first, "old backup"));
        if (split) QVERIFY(writeBytes(second, "old right"));

        // The library renames its outputs over the item's staging files first, then the item's set
        // renames those and the backup into place.
        const int libraryRenames = split ? 2 : 1;
        if (fault == "the library's last rename fails") faults::fail_call(faults::Call::rename, libraryRenames, EIO);
        if (fault == "the item's first rename fails") faults::fail_call(faults::Call::rename, libraryRenames + 1, EIO);
        if (fault == "the item's second rename fails") faults::fail_call(faults::Call::rename, libraryRenames + 2, EIO);
        if (fault == "copy's close fails") faults::fail_call(faults::Call::close, 1, EIO);
        QByteArray shrunk;
        if (fault == "source shrinks") {
            // The input ends in a chunk of 2 MiB after its samples, which it loses after the first
            // step of its copy (read and written a MiB at a time): the samples alone, read from the
            // copy, would join well, and the backup would be short of the input.
            QByteArray bytes = fileBytes(second);
            shrunk = bytes;
            const QByteArray junk(2 << 20, '\0');
            bytes += "junk" + littleEndian32(static_cast<quint32>(junk.size())) + junk;
            bytes.replace(4, 4, littleEndian32(static_cast<quint32>(bytes.size() - 8)));
            QVERIFY(writeBytes(second, bytes));
            faults::fail_call(faults::Call::clone, 1, EOPNOTSUPP);
            faults::fail_call(faults::Call::copy_range, 1, EXDEV);
            faults::after_call(faults::Call::write, 1, [&] { QVERIFY(writeBytes(second, shrunk)); });
        }
        if (fault == "target is a folder") {
            const QString target = split ? second : first;
            QVERIFY(QFile::remove(target));
            QVERIFY(QDir().mkpath(target + "/inside"));
        }
        if (fault == "one file twice") {
            QVERIFY(QFile::remove(second));
            QVERIFY(QFile::link(QFileInfo(first).fileName(), second));
        }
        if (fault == "target may not be written") {
            QVERIFY(::chmod(dir_.path().toUtf8().constData(), 0755) == 0);  // other users may reach the folder
            QVERIFY(::chmod(folder_.toUtf8().constData(), 01777) == 0);
            QVERIFY(::chmod(first.toUtf8().constData(), 0644) == 0);  // root's, so not another user's to write
        }
        const auto before = snapshotOf(folder_);

        QString log;
        if (fault == "target may not be written" && ::geteuid() == 0) {
            // As another user (nobody) in the world-writable folder, in a child of its own.
            int pipeFds[2];
            QVERIFY(::pipe(pipeFds) == 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(pipeFds[0]);
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
                // Only the target is out of bounds: the sources read, the folder takes new files.
                for (const char* input : {"s.wav", "v_L.wav", "v_R.wav"})
                    if (::access(path(input).toUtf8().constData(), R_OK) != 0) _exit(5);
                if (::access(folder_.toUtf8().constData(), W_OK | X_OK) != 0) _exit(6);
                const QByteArray out = (split ? splitOnce("s.wav") : joinOnce(JoinNameOption::LeftName)).toUtf8();
                _exit(::write(pipeFds[1], out.constData(), static_cast<size_t>(out.size())) == out.size() ? 0 : 4);
            }
            ::close(pipeFds[1]);
            const std::string what = (split ? "the split" : "the join") + std::string(" as nobody");
            std::string out;
            try {
                out = fixture::read_from_child(pipeFds[0], child, what);
            } catch (...) {
                ::close(pipeFds[0]);
                throw;
            }
            ::close(pipeFds[0]);
            const int status = fixture::wait_for_child(child, what);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
            log = QString::fromStdString(out);
        } else if (fault == "target may not be written") {
            QVERIFY(::chmod(first.toUtf8().constData(), 0444) == 0);
            log = split ? splitOnce("s.wav") : joinOnce(JoinNameOption::LeftName);
        } else {
            log = split ? splitOnce("s.wav") : joinOnce(JoinNameOption::LeftName);
        }

        QVERIFY2(log.contains(split ? QStringLiteral("--->Failed\r\n") : QStringLiteral("Result: Failed\r\n")),
                 qPrintable(log));
        auto after = snapshotOf(folder_);
        QCOMPARE(after.size(), before.size());
        if (!shrunk.isEmpty()) {
            // The input was changed by the test alone.
            const QString name = QFileInfo(second).fileName();
            QCOMPARE(std::exchange(after[name], before.at(name)), shrunk);
        }
        for (const auto& [name, bytes] : before) {
            QVERIFY2(after.count(name) == 1, qPrintable(name + " is gone"));
            QVERIFY2(after.at(name) == bytes, qPrintable(name + " changed"));
        }
    }

    // A target that is a symbolic link: the file it names gets the output and the link stays.
    void linkedTargetsAreWrittenThrough_data() {
        QTest::addColumn<QString>("job");
        QTest::newRow("split") << "split";
        QTest::newRow("join") << "join";
    }
    void linkedTargetsAreWrittenThrough() {
        QFETCH(QString, job);
        QVERIFY(QDir().mkpath(path("real")));
        const Sound source = stereoWav(300, 5);
        QVERIFY(writeSound(path("s.wav"), source));
        QVERIFY(writeSound(path("v_L.wav"), monoWav(300, 6)));
        QVERIFY(writeSound(path("v_R.wav"), monoWav(300, 7)));
        const QString link = job == "split" ? path("s.l.wav") : path("v_L+R.wav");
        QVERIFY(writeBytes(path("real/out.wav"), "older"));
        QVERIFY(QFile::setPermissions(path("real/out.wav"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link("real/out.wav", link));

        const QString log = job == "split" ? splitOnce("s.wav") : joinOnce(JoinNameOption::Combined);
        QVERIFY2(log.contains(job == "split" ? QStringLiteral("--->OK\r\n") : QStringLiteral("Result: OK\r\n")),
                 qPrintable(log));
        QVERIFY(QFileInfo(link).isSymLink());
        const ReadSound written = readSound(path("real/out.wav"));
        if (job == "split")
            QCOMPARE(written.samples, channelOf(source.samples, 2, 0));
        else
            QCOMPARE(written.samples, interleave(monoWav(300, 6).samples, monoWav(300, 7).samples));
        QCOMPARE(QFile::permissions(path("real/out.wav")) &
                     (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(folderEntries(folder_).filter(".part"), QStringList());
        QCOMPARE(folderEntries(path("real")), QStringList{"out.wav"});
    }
};

QTEST_GUILESS_MAIN(BatchOutputsTest)
#include "batch_outputs_test.moc"
