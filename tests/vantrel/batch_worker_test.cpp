// Each item's library call runs off the GUI thread: while a job is held inside the library the GUI
// thread goes on handling events (a timer ticks, Cancel can be clicked, the window keeps its
// layout), and the log, the results and the files come out as before. The jobs are held at the
// end of their talvorn context (or inside a scripted muxer) until the GUI thread lets them go.
#include "batch/batch_run.h"
#include "batch/join_batch.h"
#include "batch/results_window.h"
#include "batch/split_batch.h"
#include "batch_harness.h"
#include "common/library_binding.h"
#include "controls.h"
#include "main_window/main_window.h"
#include "scripted_prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace harness;

namespace {

// Holds every talvorn context end (probes and jobs) until the GUI thread releases it. A GUI thread
// that does not handle events while a job runs never releases it: the hold then gives up after a
// while and says so.
class HeldContextEnd {
public:
    HeldContextEnd() {
        using EndFn = int (*)(int&);
        const auto realEnd = reinterpret_cast<EndFn>(binding::resolve("libtalvorn.so", "dsp_sc_end"));
        talvorn_binding::setEndOverride([this, realEnd](int& handle) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) onGuiThread = true;
            const int me = ++entered;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (releasedUpTo < me) {
                if (std::chrono::steady_clock::now() > giveUp) {
                    timedOut = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return realEnd(handle);
        });
    }
    ~HeldContextEnd() { talvorn_binding::setEndOverride({}); }
    HeldContextEnd(const HeldContextEnd&) = delete;
    HeldContextEnd& operator=(const HeldContextEnd&) = delete;

    std::atomic<int> entered{0};       // context ends begun (each is held)
    std::atomic<int> releasedUpTo{0};  // the ends up to this one may go on
    std::atomic<bool> timedOut{false}, onGuiThread{false};
};

// Ticks on the GUI thread; after `ticksPerRelease` ticks seen while a context end is held,
// `onHeld` runs (with the number of that end, from 0) and the end is released.
struct GuiTicker {
    HeldContextEnd& hold;
    int ticksPerRelease = 3;
    std::function<void(int release)> onHeld;
    int ticksWhileHeld = 0;
    int releases = 0;
    int current = 0, ticks = 0;
    QTimer timer;
    explicit GuiTicker(HeldContextEnd& h) : hold(h) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const int waiting = hold.entered;
            if (waiting <= hold.releasedUpTo) return;
            if (waiting != current) {
                current = waiting;
                ticks = 0;
            }
            ++ticksWhileHeld;
            if (++ticks < ticksPerRelease) return;
            if (onHeld) onHeld(releases);
            ++releases;
            hold.releasedUpTo = waiting;
        });
        timer.start(2);
    }
};

}  // namespace

class BatchWorkerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString folder_;

    QString path(const QString& name) const { return folder_ + u'/' + name; }

    SplitOptions stereoRows(int count) {
        SplitOptions options;
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("t%1.wav").arg(i);
            if (!writeSound(path(name), stereoWav(400, i))) qWarning("cannot write %s", qPrintable(name));
            options.rows.push_back({folder_, path(name), true});
        }
        return options;
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        folder_ = makeTestFolder(dir_);
    }

    // Split: the broadcast probe and the job of each row end off the GUI thread, the GUI thread
    // ticks meanwhile, and the outputs and the log are those of an ordinary run.
    void splitRowsRunWhileEventsAreHandled() {
        HeldContextEnd hold;
        GuiTicker ticker(hold);
        RecordingHost host;
        ScriptedOverwrite prompt;
        runSplitBatch(stereoRows(2), host, prompt, fixedClock());
        QVERIFY(!hold.timedOut);
        QVERIFY(!hold.onGuiThread);
        QCOMPARE(hold.entered.load(), 4);  // per row: probe, job
        QCOMPARE(ticker.releases, 4);
        QVERIFY(ticker.ticksWhileHeld >= 4 * ticker.ticksPerRelease);
        QVERIFY(host.log.contains("1. " + path("t1.wav") + "--->OK\r\n2. " + path("t2.wav") + "--->OK\r\n"));
        const Sound source = stereoWav(400, 2);
        QCOMPARE(readSound(path("t2.l.wav")).samples, channelOf(source.samples, 2, 0));
        QCOMPARE(readSound(path("t2.r.wav")).samples, channelOf(source.samples, 2, 1));
        QCOMPARE(folderEntries(folder_).filter(".part"), QStringList());
    }

    // Join: both probes and the job of a pair end off the GUI thread.
    void joinPairsRunWhileEventsAreHandled() {
        QVERIFY(writeSound(path("a_L.wav"), monoWav(300, 1)));
        QVERIFY(writeSound(path("a_R.wav"), monoWav(300, 2)));
        HeldContextEnd hold;
        GuiTicker ticker(hold);
        JoinOptions options;
        options.leftPaths = {path("a_L.wav")};
        options.rightPaths = {path("a_R.wav")};
        RecordingHost host;
        ScriptedOverwrite prompt;
        runJoinBatch(options, host, prompt, fixedClock());
        QVERIFY(!hold.timedOut);
        QVERIFY(!hold.onGuiThread);
        QCOMPARE(hold.entered.load(), 3);  // two probes, the job
        QVERIFY(host.log.contains("Result: OK\r\n"));
        QCOMPARE(readSound(path("a_L+R.wav")).samples, interleave(monoWav(300, 1).samples, monoWav(300, 2).samples));
    }

    // In the results window: while the first row is held the status frame holds the bottom strip
    // (the bar as wide as the strip, nothing over the log) and a click on Cancel is handled at
    // once; it takes effect before the next row, as it did when clicks waited for the row's end.
    void cancelClickedWhileARowRuns() {
        HeldContextEnd hold;
        GuiTicker ticker(hold);
        ResultsWindow::Setup setup;
        setup.snapshot.kind = BatchKind::Split;
        setup.snapshot.split = stereoRows(3);
        setup.clock = fixedClock();
        setup.overwritePrompt = std::make_shared<ScriptedOverwrite>();
        ResultsWindow window(std::move(setup), nullptr);
        window.resize(700, 420);
        bool cancelledWhileHeld = false;
        QRect log, strip, bar, cancel, buttons;
        ticker.onHeld = [&](int release) {
            if (release != 1) return;  // the first row's job
            log = control<QPlainTextEdit>(window, "ResultsBox")->geometry();
            strip = control<QFrame>(window, "StatusFrame")->geometry();
            bar = control<QProgressBar>(window, "ProgBar")->geometry();
            cancel = control<QPushButton>(window, "CancelButton")->geometry();
            buttons = control<QFrame>(window, "ButtonFrame")->geometry();
            QVERIFY(control<QFrame>(window, "StatusFrame")->isVisible());
            QVERIFY(!control<QFrame>(window, "ButtonFrame")->isVisible());
            QTest::mouseClick(control<QPushButton>(window, "CancelButton"), Qt::LeftButton);
            cancelledWhileHeld = window.cancelRequested();
        };
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return window.batchFinished(); }, 30000));
        QVERIFY(!hold.timedOut);
        QVERIFY(cancelledWhileHeld);
        QCOMPARE(window.logText(), "Split Audio Files - 7 Mar 2024 at 09:05 pm\r\n" + QString(40, u'=') + "\r\n1. " +
                                       path("t1.wav") + "--->OK\r\nOperation Cancelled.\r\n" + QString(40, u'=') +
                                       "\r\nFiles processed: 1\r\n");
        QVERIFY(QFile::exists(path("t1.l.wav")));
        QVERIFY(!QFile::exists(path("t2.l.wav")));

        // The bottom strip: below the log, across the window's content, the same place as the
        // button frame's; the bar fills it but for the Cancel button.
        QVERIFY(!strip.intersects(log));
        QVERIFY(strip.top() > log.bottom());
        QCOMPARE(strip, buttons);
        QCOMPARE(strip.left(), log.left());
        QCOMPARE(strip.width(), log.width());
        QVERIFY(strip.bottom() < window.height());
        QCOMPARE(bar.left(), 0);
        QCOMPARE(cancel.right(), strip.width() - 1);
        QVERIFY(bar.right() < cancel.left());
        QVERIFY(cancel.left() - bar.right() <= 24);  // no more than the layout's spacing between them
    }

    // Atmos: the muxer runs off the GUI thread under the busy pointer; the GUI thread ticks
    // meanwhile; the result is reported as before.
    void atmosMuxRunsWhileEventsAreHandled() {
        ScriptedPrompter prompts;
        MainWindow window;
        control<QTabWidget>(window, "MainTab")->setCurrentIndex(2);
        window.show();
        std::atomic<bool> inside{false}, release{false}, busy{false}, offGui{false}, timedOut{false};
        norvelle_binding::setMuxOverride([&](const char*, const char*, const char* out, int) {
            offGui = QThread::currentThread() != QCoreApplication::instance()->thread();
            const QCursor* cursor = QApplication::overrideCursor();
            busy = cursor && cursor->shape() == Qt::WaitCursor;
            inside = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!release) {
                if (std::chrono::steady_clock::now() > giveUp) {
                    timedOut = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            QFile file(QString::fromUtf8(out));
            return file.open(QIODevice::WriteOnly) ? 0 : 1;
        });
        int ticksInside = 0;
        bool busyWhileInside = false;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            if (!inside || release) return;
            const QCursor* cursor = QApplication::overrideCursor();
            busyWhileInside = cursor && cursor->shape() == Qt::WaitCursor;
            if (++ticksInside == 3) release = true;
        });
        ticker.start(2);
        window.atmosPage()->BWFADMSelectedFileText()->setText(path("master.wav"));
        window.atmosPage()->StandardSelectedFileText()->setText(path("stems.wav"));
        window.atmosPage()->OutputFolderText()->setText(folder_);
        window.atmosPage()->OutputFileText()->setText(QStringLiteral("mix"));
        window.ExecuteButton_Click();
        norvelle_binding::setMuxOverride({});
        QVERIFY(!timedOut);
        QVERIFY(offGui);
        QVERIFY(busy);
        QVERIFY(busyWhileInside);
        QCOMPARE(ticksInside, 3);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(prompts.texts(), QStringList{"Output File " + path("mix.wav") + " Created."});
    }
};

QTEST_MAIN(BatchWorkerTest)
#include "batch_worker_test.moc"
