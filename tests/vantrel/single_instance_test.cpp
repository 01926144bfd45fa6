// A second process started while a first holds the lock shows the one message and ends without
// touching the store; a lock left by a process that died is taken over.
#include "common/prompter.h"
#include "main_window/program.h"
#include "main_window/single_instance.h"
#include "settings_sandbox.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// In the child processes every prompt is written to standard output, one line each.
class PrintingPrompter final : public Prompter {
public:
    // Writes one line per message as MESSAGE|title|icon number|text and flushes at once, so the
    // parent reading the child's standard output sees the line even if the child ends soon after.
    void message(QWidget*, const QString& text, const QString& title, MessageIcon icon) override {
        std::printf("MESSAGE|%s|%d|%s\n", qPrintable(title), static_cast<int>(icon), qPrintable(text));
        std::fflush(stdout);
    }
    // Every question is printed as QUESTION|text and answered no, so a question would show up as
    // an extra line in the compared output.
    bool askYesNo(QWidget*, const QString& text, const QString&, MessageIcon) override {
        std::printf("QUESTION|%s\n", qPrintable(text));
        std::fflush(stdout);
        return false;
    }
    QString pickFolder(QWidget*, const QString&, const QString&) override { return QString(); }
};

// Gives an empty array when the file cannot be opened, so a missing store reads the same as an
// empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;

    // Starts this same test binary again with one mode argument, read by main. It uses the
    // offscreen platform so no window opens, and the sandbox work folder as its working directory.
    // The process is parented to the test object, so Qt deletes it with the test.
    QProcess* startChild(const char* mode) {
        auto* child = new QProcess(this);
        child->setProgram(QCoreApplication::applicationFilePath());
        child->setArguments({QString::fromLatin1(mode)});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child->setProcessEnvironment(environment);
        child->setWorkingDirectory(sandbox_->workFolder());
        child->start();
        return child;
    }

private slots:
    void initTestCase() { sandbox_ = std::make_unique<SettingsSandbox>(); }

    void secondInstanceShowsTheMessageAndChangesNothing() {
        // A store as an earlier run left it, with a value this program would write differently.
        SettingsSandbox::seed("WINDOW/Top", " 15.00 ");
        // The store must exist and hold content before the second process runs; otherwise an
        // unchanged store would prove nothing.
        SettingsSandbox::seed("TEMPLATES/Template1", "x");
        const QByteArray before = readAll(SettingsSandbox::storeFile());
        QVERIFY(!before.isEmpty());

        // The lock is held in this process for the whole slot, so the child started next finds it
        // taken.
        SingleInstance first;
        QVERIFY(first.acquire());
        QProcess* second = startChild("--second-instance");
        // Waits up to 60000 ms; a child still running is killed so it does not outlive the test.
        const bool ended = second->waitForFinished(60000);
        if (!ended) second->kill();
        QVERIFY2(ended, "the second instance did not end");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // trimmed() drops the newline printed after the message, so exactly one printed line
        // matches.
        const QString output = QString::fromUtf8(second->readAllStandardOutput()).trimmed();
        QCOMPARE(output, QStringLiteral("MESSAGE|Error|%1|Vantrel is Already Active.  Cannot Run More than One "
                                        "Instance of the Program Simultaneously.")
                             .arg(static_cast<int>(MessageIcon::Information)));
        // Byte-for-byte equality with the seeded file shows the second instance wrote nothing to
        // the store.
        QCOMPARE(readAll(SettingsSandbox::storeFile()), before);
    }

    void lockOfADeadProcessIsTakenOver() {
        QProcess* holder = startChild("--hold-lock");
        // LOCKED is printed only after the child's acquire succeeded, so from here on the lock is
        // held by another live process.
        QVERIFY(holder->waitForReadyRead(30000));
        QCOMPARE(holder->readLine().trimmed(), QByteArray("LOCKED"));
        {
            // While the holder is alive, a fresh acquire must fail; the block ends so this object
            // is gone before the holder is killed.
            SingleInstance meanwhile;
            QVERIFY(!meanwhile.acquire());
        }
        ::kill(static_cast<pid_t>(holder->processId()), SIGKILL);
        QVERIFY(holder->waitForFinished(30000));
        // The lock file still exists, so the successful acquire below shows that a stale file does
        // not block a new instance.
        QVERIFY(QFile::exists(SingleInstance::lockFilePath()));
        SingleInstance next;
        QVERIFY(next.acquire());
    }
};

// One executable plays three roles, chosen by the first argument: the second instance, the lock
// holder, or the test runner.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--second-instance") == 0) {
        PrintingPrompter printing;
        setPrompter(&printing);
        // Passes only the program name, so the program never sees the mode flag; the array ends in
        // a null pointer like a real argv.
        char* programOnly[] = {argv[0], nullptr};
        return vantrel::runProgram(1, programOnly);
    }
    if (argc > 1 && std::strcmp(argv[1], "--hold-lock") == 0) {
        // A core application is enough here, as this mode opens no window.
        QCoreApplication application(argc, argv);
        SingleInstance holder;
        if (!holder.acquire()) return 1;
        std::printf("LOCKED\n");
        std::fflush(stdout);
        // Keeps the lock for up to two minutes; the test kills this process well before that.
        std::this_thread::sleep_for(std::chrono::minutes(2));
        return 0;
    }
    QApplication application(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_instance_test.moc"
