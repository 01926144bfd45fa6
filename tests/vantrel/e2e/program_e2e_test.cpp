// End to end: starts the real vantrel program on an X server (run under xvfb-run), adds generated
// files through its lists, runs a Join (through Match) and a Split through Execute with every prompt
// answered by real pointer and key events, and checks the files written and the copied log.
//
// Where to click is learnt from a MainWindow built in this process on the same screen: same code,
// same fonts and size, so the same layout.
#include "batch_harness.h"
#include "controls.h"
#include "main_window/main_window.h"
#include "x11_driver.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace harness;

namespace {

const QString kMainTitle = QStringLiteral("Vantrel - Version 2.10");

// Where the controls the test clicks lie, relative to the main window's client area.
struct Layout {
    QPoint splitTab, joinTab, selectAllFiles, add, checkAll, execute, match;
};

QPoint centreOf(QWidget* widget, QWidget* window) { return widget->mapTo(window, widget->rect().center()); }

}  // namespace

class ProgramE2eTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    QString work_;
    X11Driver x_;
    Layout layout_;
    QProcess program_;
    QPoint origin_;

    bool waitFor(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }
    bool waitShown(const QString& title) {
        return waitFor([&] { return x_.windowShown(title); });
    }
    bool waitGone(const QString& title) {
        return waitFor([&] { return !x_.windowShown(title); });
    }
    void clickAt(QPoint local) { x_.click(origin_ + local); }
    // Focuses the window with this title and sends a key to it.
    bool keyTo(const QString& title, const char* key, X11Driver::Modifier modifier = X11Driver::Modifier::None) {
        if (!waitShown(title)) return false;
        QTest::qWait(150);
        x_.focusWindow(title);
        QTest::qWait(50);
        x_.key(key, modifier);
        return true;
    }
    // Closes the results window once the batch has written `marker`.
    bool finishResults(const QString& marker, QString* copiedLog) {
        if (!waitShown("Results") || !waitFor([&] { return QFile::exists(marker); })) return false;
        QTest::qWait(500);
        if (copiedLog) {
            keyTo("Results", "y", X11Driver::Modifier::Alt);  // Cop&y to Clipboard
            if (!keyTo("Copy", "Return") || !waitGone("Copy")) return false;
            *copiedLog = QGuiApplication::clipboard()->text();
        }
        for (int attempt = 0; attempt < 5 && x_.windowShown("Results"); ++attempt) {
            keyTo("Results", "Escape");
            waitFor([&] { return !x_.windowShown("Results"); }, 2000);
        }
        return !x_.windowShown("Results");
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X server (run under xvfb-run)");
        QVERIFY(x_.ready());
        QVERIFY(home_.isValid());
        work_ = home_.path() + "/work";
        QVERIFY(QDir().mkpath(work_));
        QVERIFY(QDir().mkpath(home_.path() + "/config"));
        QVERIFY(QDir().mkpath(home_.path() + "/runtime"));
        QFile::setPermissions(home_.path() + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config-replica").toUtf8());

        // Two stereo takes to split, a mono pair to match and join.
        QVERIFY(writeSound(work_ + "/st1.wav", stereoWav(4000, 1)));
        QVERIFY(writeSound(work_ + "/st2.wav", stereoWav(3000, 2)));
        QVERIFY(writeSound(work_ + "/Vox_L.wav", monoWav(2000, 3)));
        QVERIFY(writeSound(work_ + "/Vox_R.wav", monoWav(2000, 4)));

        // The replica: where the program's controls will be.
        MainWindow replica;
        replica.setAboutHook([](QWidget*) {});
        QDir::setCurrent(work_);
        replica.Form_Load();
        QVERIFY(QTest::qWaitForWindowExposed(&replica));
        QTabBar* tabs = control<QTabWidget>(replica, "MainTab")->tabBar();
        layout_.splitTab = tabs->mapTo(&replica, tabs->tabRect(0).center());
        layout_.joinTab = tabs->mapTo(&replica, tabs->tabRect(1).center());
        layout_.selectAllFiles = centreOf(replica.splitPage()->SplitSelectButton()[0], &replica);
        layout_.add = centreOf(replica.splitPage()->SplitAddButton(), &replica);
        layout_.checkAll = centreOf(replica.splitPage()->SplitSelectButton()[3], &replica);
        layout_.execute = centreOf(control<QPushButton>(replica, "ExecuteButton"), &replica);
        control<QTabWidget>(replica, "MainTab")->setCurrentIndex(1);
        QTest::qWait(50);
        layout_.match = centreOf(replica.joinPage()->MatchButton(), &replica);
        replica.hide();
        QTest::qWait(50);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", home_.path() + "/runtime");
        env.insert("QT_QPA_PLATFORM", "xcb");
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(work_);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        // VANTREL_E2E_PROGRAM names another copy of the program, such as an installed one.
        program_.start(qEnvironmentVariable("VANTREL_E2E_PROGRAM", QStringLiteral(VANTREL_PROGRAM_PATH)), {});
        QVERIFY(program_.waitForStarted());
        QVERIFY2(waitShown(kMainTitle), "the main window did not show");
        // The About box shows at every start; Escape closes it.
        QVERIFY(keyTo("About Vantrel", "Escape"));
        QVERIFY(waitGone("About Vantrel"));
        origin_ = x_.windowOrigin(kMainTitle);
    }

    void cleanupTestCase() {
        if (program_.state() == QProcess::NotRunning) return;
        program_.kill();
        program_.waitForFinished();
    }

    // Join tab: Match pairs Vox_L with Vox_R, Accept fills the lists, Execute joins them.
    void joinThroughMatch() {
        clickAt(layout_.joinTab);
        QTest::qWait(200);
        clickAt(layout_.match);
        QVERIFY(keyTo("Match", "m", X11Driver::Modifier::Alt));  // &Match
        QTest::qWait(200);
        QVERIFY(keyTo("Match", "a", X11Driver::Modifier::Alt));  // &Accept
        QVERIFY(keyTo("Vantrel", "Return"));                     // the replace question, Yes
        QVERIFY(waitGone("Match"));
        clickAt(layout_.execute);
        QVERIFY(keyTo("Join", "Return"));  // "You are about to join the 1 paired ..." Yes
        QString log;
        QVERIFY(finishResults(work_ + "/Vox_L+R.wav", &log));
        const ReadSound joined = readSound(work_ + "/Vox_L+R.wav");
        QCOMPARE(joined.info.channels, 2);
        QCOMPARE(joined.samples, interleave(ramp(1, 2000, 3), ramp(1, 2000, 4)));
        QVERIFY2(log.contains("File 1\nLeft: " + work_ + "/Vox_L.wav\nRight: " + work_ +
                              "/Vox_R.wav\nJoining as: " + work_ + "/Vox_L+R.wav\nResult: OK\n"),
                 qPrintable(log));
        QVERIFY(log.startsWith("Join Audio Files - "));
    }

    // Split tab: all files selected and added (the mono ones are refused with a message), all
    // rows checked, Execute; then again, answering the overwrite prompt with Yes to All.
    void splitTwice() {
        clickAt(layout_.splitTab);
        QTest::qWait(200);
        clickAt(layout_.selectAllFiles);
        QTest::qWait(100);
        clickAt(layout_.add);
        QVERIFY(keyTo("File Incompatibility", "Return"));  // the two mono files
        QVERIFY(waitGone("File Incompatibility"));
        clickAt(layout_.checkAll);
        QTest::qWait(100);
        clickAt(layout_.execute);
        QVERIFY(keyTo("Split", "Return"));
        QVERIFY(finishResults(work_ + "/st2.r.wav", nullptr));
        for (int i = 1; i <= 2; ++i) {
            const std::vector<short> source = ramp(2, i == 1 ? 4000 : 3000, i);
            QCOMPARE(readSound(work_ + QStringLiteral("/st%1.l.wav").arg(i)).samples, channelOf(source, 2, 0));
            QCOMPARE(readSound(work_ + QStringLiteral("/st%1.r.wav").arg(i)).samples, channelOf(source, 2, 1));
        }

        // The outputs exist now: the prompt asks, Yes to All answers for both rows.
        QFile::remove(work_ + "/st2.r.wav");
        clickAt(layout_.execute);
        QVERIFY(keyTo("Split", "Return"));
        QVERIFY(keyTo("Vantrel", "a", X11Driver::Modifier::Alt));  // Yes to &All
        QString log;
        QVERIFY(finishResults(work_ + "/st2.r.wav", &log));
        QVERIFY2(log.contains("1. " + work_ + "/st1.wav--->OK\n2. " + work_ + "/st2.wav--->OK\n"), qPrintable(log));
        QVERIFY(log.endsWith(QString(40, u'=') + "\nFiles processed: 2\n"));
        QCOMPARE(readSound(work_ + "/st2.r.wav").samples, channelOf(ramp(2, 3000, 2), 2, 1));
        QCOMPARE(folderEntries(work_).filter(".part"), QStringList());
    }

    // File > Exit (Ctrl+X) ends the program normally; the settings are saved.
    void exit() {
        QVERIFY(keyTo(kMainTitle, "x", X11Driver::Modifier::Control));
        QVERIFY(program_.waitForFinished(20000));
        QCOMPARE(program_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program_.exitCode(), 0);
        QVERIFY(QFile::exists(home_.path() + "/config/Vantrel/Vantrel.ini"));
    }
};

QTEST_MAIN(ProgramE2eTest)
#include "program_e2e_test.moc"
