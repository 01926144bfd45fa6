// The results window around a real batch: one run per showing, the log kept exactly, progress,
// Cancel and the close box during a run, Copy, Explore, and the snapshot read from the main window.
#include "batch/batch_run.h"
#include "batch/batch_snapshot.h"
#include "batch/overwrite_dialog.h"
#include "batch/results_window.h"
#include "batch_harness.h"
#include "controls.h"
#include "main_window/main_window.h"
#include "scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QTest>

using namespace harness;

// Records the folders Explore asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Filled by open() in the order Explore asks; init() clears it before every test, so each test
    // sees only its own requests.
    QStringList folders;
public slots:
    // Runs in place of the desktop's handler for the "file" scheme, because initTestCase registers
    // this slot through QDesktopServices::setUrlHandler; the URL becomes a local path, so tests
    // compare against plain folder strings ending in a slash.
    void open(const QUrl& url) { folders << url.toLocalFile(); }
};

// A results window that runs a test's action at a given pump, as a click during the batch would.
class ScriptedResults : public ResultsWindow {
public:
    using ResultsWindow::ResultsWindow;
    // Counts every pumpEvents call the batch makes, starting from zero.
    int pumps = 0;
    // With the default -1 the comparison never matches, so the window acts like a plain
    // ResultsWindow.
    int actAtPump = -1;
    std::function<void(ScriptedResults&)> action;
    // The count is compared before it is incremented, so actAtPump = 1 fires on the second pump;
    // the action runs before the base pump, so a click it sends is handled within that same pump.
    void pumpEvents() override {
        if (pumps++ == actAtPump && action) action(*this);
        ResultsWindow::pumpEvents();
    }
};

class ResultsWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Rebuilt by init() for each test function and data row, so output files from one case never
    // meet another.
    QString folder_;
    OpenedUrls opened_;

    // Joins the name onto the test's folder with a forward slash.
    QString path(const QString& name) const { return folder_ + u'/' + name; }

    // Three checked stereo rows in the test's folder.
    SplitOptions threeRows() {
        SplitOptions options;
        for (int i = 1; i <= 3; ++i) {
            const QString name = QStringLiteral("t%1.wav").arg(i);
            // A failed write only warns here, so a missing source shows up later as a mismatch in
            // the log rather than at this line.
            if (!writeSound(path(name), stereoWav(400, i))) qWarning("cannot write %s", qPrintable(name));
            // Every row shares folder_ and is checked, so newFolders() should end with that one
            // folder.
            options.rows.push_back({folder_, path(name), true});
        }
        return options;
    }

    // The fixed clock keeps the log's header line the same on every run. The scripted overwrite
    // answer avoids a modal question; asksThroughTheOverwritePrompt resets it to reach the real
    // dialog.
    static ResultsWindow::Setup splitSetup(const SplitOptions& options) {
        ResultsWindow::Setup setup;
        setup.snapshot.kind = BatchKind::Split;
        setup.snapshot.split = options;
        setup.clock = fixedClock();
        setup.overwritePrompt = std::make_shared<ScriptedOverwrite>();
        return setup;
    }

    // Showing the window starts its one batch; the wait gives up after 20 seconds and then returns
    // false.
    static bool runToEnd(ResultsWindow& window) {
        window.show();
        return QTest::qWaitFor([&] { return window.batchFinished(); }, 20000);
    }

private slots:
    // Explore's open requests for local folders reach opened_ instead of a file manager; the
    // handler is removed again after the last test.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init() {
        QVERIFY(dir_.isValid());
        // The data tag is appended when present, e.g. "stopDuringTheRun-cancel button", which the
        // next line turns into "stopDuringTheRun-cancel_button".
        folder_ = dir_.path() + u'/' + QString::fromLatin1(QTest::currentTestFunction()) +
                  (QTest::currentDataTag() ? u'-' + QString::fromLatin1(QTest::currentDataTag()) : QString());
        folder_.replace(u' ', u'_');
        QVERIFY(QDir().mkpath(folder_));
        opened_.folders.clear();
    }

    void runsOnceAndKeepsTheLog() {
        int afterBatch = 0;
        ResultsWindow::Setup setup = splitSetup(threeRows());
        setup.afterBatch = [&afterBatch] { ++afterBatch; };
        // No parent, so the window is a top-level window of its own.
        ResultsWindow window(std::move(setup), nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Results"));
        QVERIFY(window.logText().isEmpty());
        QVERIFY(runToEnd(window));
        // Forty '=' characters and CRLF, the rule that frames the numbered rows in the log.
        const QString ruler = QString(40, u'=') + "\r\n";
        // Header, rule, one numbered "--->OK" line per row, rule, then the count of files
        // processed.
        const QString expected = "Split Audio Files - 7 Mar 2024 at 09:05 pm\r\n" + ruler + "1. " + path("t1.wav") +
                                 "--->OK\r\n2. " + path("t2.wav") + "--->OK\r\n3. " + path("t3.wav") + "--->OK\r\n" +
                                 ruler + "Files processed: 3\r\n";
        QCOMPARE(window.logText(), expected);
        // The text box shows the same log with every CR removed.
        QCOMPARE(control<QPlainTextEdit>(window, "ResultsBox")->toPlainText(), QString(expected).remove(u'\r'));
        QCOMPARE(control<QProgressBar>(window, "ProgBar")->maximum(), 3);
        QCOMPARE(control<QProgressBar>(window, "ProgBar")->value(), 3);
        // After the run the button strip is shown and the status strip with the bar and Cancel is
        // hidden.
        QVERIFY(control<QFrame>(window, "ButtonFrame")->isVisible());
        QVERIFY(!control<QFrame>(window, "StatusFrame")->isVisible());
        QCOMPARE(afterBatch, 1);
        // Three rows in one folder give a single entry, written with a trailing slash.
        QCOMPARE(window.newFolders(), QStringList{folder_ + u'/'});
        // Activating the window again neither restarts the batch nor clears the folders.
        window.hide();
        window.show();
        window.activateWindow();
        // Gives any start request queued by the new showing time to run, so an unwanted second
        // batch would change the log or the counter.
        QTest::qWait(50);
        QCOMPARE(window.logText(), expected);
        QCOMPARE(afterBatch, 1);
        QCOMPARE(window.newFolders(), QStringList{folder_ + u'/'});
        // Close hides the window once the batch is over.
        QTest::mouseClick(control<QPushButton>(window, "CloseButton"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }

    // The Cancel button and the close box during a run stop the batch before the next row;
    // Escape (which presses the hidden Close button) does nothing then.
    void stopDuringTheRun_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stops");
        QTest::newRow("cancel button") << "cancel" << true;
        QTest::newRow("close box") << "close" << true;
        // Escape is expected to leave all three rows processed.
        QTest::newRow("escape") << "escape" << false;
    }
    void stopDuringTheRun() {
        QFETCH(QString, how);
        QFETCH(bool, stops);
        ScriptedResults window(splitSetup(threeRows()), nullptr);
        window.actAtPump = 1;  // after the first row's line
        // The action catches `how` by value. A QVERIFY failure inside it returns only from the
        // lambda, but the failure is still recorded against the test.
        window.action = [how](ScriptedResults& w) {
            QVERIFY(control<QFrame>(w, "StatusFrame")->isVisible());
            if (how == "close") w.close();
            if (how == "cancel") QTest::mouseClick(control<QPushButton>(w, "CancelButton"), Qt::LeftButton);
            if (how == "escape") QTest::keyClick(&w, Qt::Key_Escape);
            // Neither Cancel nor the close box may close the window while the batch runs.
            QVERIFY(w.isVisible());
        };
        QVERIFY(runToEnd(window));
        QVERIFY(window.isVisible());
        if (stops) {
            // The stop is honoured before row 2 starts: row 1's OK line is followed directly by
            // the cancel line, only one file is counted, and row 2's left output never appears.
            QVERIFY(window.logText().contains("1. " + path("t1.wav") + "--->OK\r\nOperation Cancelled.\r\n"));
            QVERIFY(window.logText().endsWith("Files processed: 1\r\n"));
            QVERIFY(!QFile::exists(path("t2.l.wav")));
        } else {
            QVERIFY(!window.logText().contains("Operation Cancelled."));
            QVERIFY(window.logText().endsWith("Files processed: 3\r\n"));
        }
    }

    // Without a scripted prompt the window asks through the modal overwrite prompt.
    void asksThroughTheOverwritePrompt() {
        SplitOptions options = threeRows();
        // A single row, so the prompt can appear once at most.
        options.rows.resize(1);
        // An existing right-channel output for t1 is what makes the window ask.
        QVERIFY(writeBytes(path("t1.r.wav"), "older"));
        ResultsWindow::Setup setup = splitSetup(options);
        // With no overwritePrompt the window falls back to the modal OverwriteDialog.
        setup.overwritePrompt.reset();
        ResultsWindow window(std::move(setup), nullptr);
        QString asked;
        QTimer poll;
        // The dialog blocks in its own event loop, so a 10 ms timer is what finds it as the active
        // modal widget, reads its text and answers No.
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* prompt = qobject_cast<OverwriteDialog*>(QApplication::activeModalWidget())) {
                asked = control<QLabel>(*prompt, "MessageLabel")->text();
                control<QPushButton>(*prompt, "AnswerButton2")->click();  // No
            }
        });
        poll.start(10);
        QVERIFY(runToEnd(window));
        QCOMPARE(asked, "One (or both) of the specified target channel files for " + path("t1.wav") +
                            " already exists.\r\n\r\nDo you wish to overwrite the existing file(s)?");
        // Answering No gives the row "--->Skipped" and leaves the old file byte for byte as it
        // was.
        QVERIFY(window.logText().contains("--->Skipped\r\n"));
        QCOMPARE(fileBytes(path("t1.r.wav")), QByteArray("older"));
    }

    // The exact log, each line ending with LF alone.
    void copyPutsTheExactLog() {
        // Created before the click so that the confirmation message box is captured instead of
        // shown.
        ScriptedPrompter prompts;
        ResultsWindow window(splitSetup(threeRows()), nullptr);
        QVERIFY(runToEnd(window));
        QTest::mouseClick(control<QPushButton>(window, "CopyButton"), Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(window.logText().contains("\r\n"));
        QVERIFY(!copied.contains(u'\r'));
        // Splitting the copy on LF and the log on CRLF must give identical lines, so only the line
        // ends differ.
        QCOMPARE(copied.split(u'\n'), window.logText().split(QStringLiteral("\r\n")));
        QVERIFY(prompts.last());
        QCOMPARE(prompts.last()->text, QStringLiteral("Text Copied to Clipboard."));
        QCOMPARE(prompts.last()->title, QStringLiteral("Copy"));
        QCOMPARE(prompts.last()->icon, MessageIcon::Information);
    }

    void explore_data() {
        // A row that does not succeed gets a file that is not sound, so its source folder is not
        // counted.
        QTest::addColumn<int>("succeeding");  // rows that succeed, each in a folder of its own
        QTest::addColumn<bool>("toTarget");
        QTest::addColumn<int>("answer");  // -1 no question expected, 0 No, 1 Yes
        QTest::addColumn<int>("openedCount");
        // With source folders and no success nothing opens; with a target folder it opens even
        // when nothing succeeded. Two source folders bring a Yes/No question first, and No opens
        // nothing.
        QTest::newRow("nothing succeeded, source folders") << 0 << false << -1 << 0;
        QTest::newRow("nothing succeeded, target folder") << 0 << true << -1 << 1;
        QTest::newRow("one folder") << 1 << false << -1 << 1;
        QTest::newRow("two folders, answer No") << 2 << false << 0 << 0;
        QTest::newRow("two folders, answer Yes") << 2 << false << 1 << 2;
        QTest::newRow("two sources, target folder") << 2 << true << -1 << 1;
    }
    void explore() {
        QFETCH(int, succeeding);
        QFETCH(bool, toTarget);  // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(int, answer);
        QFETCH(int, openedCount);  // NOLINT(readability-identifier-naming): named through Qt's macro
        SplitOptions options;
        QStringList sourceFolders;
        for (int i = 0; i < 2; ++i) {
            const QString f = folder_ + QStringLiteral("/src%1").arg(i);
            QVERIFY(QDir().mkpath(f));
            const QString name = f + "/s.wav";
            // Rows with an index below `succeeding` get real sound; the others get text bytes, so
            // exactly that many rows succeed.
            if (i < succeeding)
                QVERIFY(writeSound(name, stereoWav(200, i)));
            else
                QVERIFY(writeBytes(name, "not sound"));
            options.rows.push_back({f, name, true});
            // The expected folders carry a trailing slash, as Explore passes them.
            sourceFolders << f + u'/';
        }
        options.toTargetFolder = toTarget;
        options.targetFolder = folder_ + "/out";
        QVERIFY(QDir().mkpath(options.targetFolder));
        ResultsWindow window(splitSetup(options), nullptr);
        QVERIFY(runToEnd(window));

        // Made after the run, so its records hold only what the Explore click asks.
        ScriptedPrompter prompts;
        // One scripted answer, used only in the cases that expect the multi-folder question.
        if (answer >= 0) prompts.yesNoAnswers.push_back(answer == 1);
        QTest::mouseClick(control<QPushButton>(window, "ExploreButton"), Qt::LeftButton);
        QCOMPARE(prompts.unexpected, 0);
        if (answer >= 0) {
            QCOMPARE(prompts.records.size(), size_t(1));
            QCOMPARE(prompts.records[0].text,
                     QStringLiteral("Are you sure you wish to open 2 separate folder locations in File Manager?"));
            QCOMPARE(prompts.records[0].title, QStringLiteral("Open in File Manager...Multiple Locations"));
        } else {
            QVERIFY(prompts.records.empty());
        }
        QCOMPARE(opened_.folders.size(), openedCount);
        if (toTarget && openedCount == 1) QCOMPARE(opened_.folders[0], options.targetFolder + u'/');
        // Source folders open in row order, so the first openedCount of them are expected.
        if (!toTarget && openedCount > 0) QCOMPARE(opened_.folders, sourceFolders.mid(0, openedCount));
    }

    // The desktop cannot open a folder: the error names it, and no later folder is tried.
    void exploreFailureIsReported() {
        SplitOptions options;
        // Both rows succeed, so Explore has two folders and asks first.
        for (int i = 0; i < 2; ++i) {
            const QString f = folder_ + QStringLiteral("/src%1").arg(i);
            QVERIFY(QDir().mkpath(f));
            QVERIFY(writeSound(f + "/s.wav", stereoWav(200, i)));
            options.rows.push_back({f, f + "/s.wav", true});
        }
        ResultsWindow window(splitSetup(options), nullptr);
        QVERIFY(runToEnd(window));
        ScriptedPrompter prompts;
        // Yes to the question about two folders, so Explore goes on to open them.
        prompts.yesNoAnswers.push_back(true);
        // Without a handler the headless platform opens nothing.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QTest::mouseClick(control<QPushButton>(window, "ExploreButton"), Qt::LeftButton);
        // The handler is restored at once, so later tests still record their requests.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "open");
        QCOMPARE(prompts.unexpected, 0);
        // The question first, then one error naming src0; no second error follows for src1.
        QCOMPARE(prompts.records.size(), size_t(2));
        QCOMPARE(prompts.records[1].text, "Error Running  'File Manager with " + folder_ +
                                              "/src0/ as the target folder'.  Check that the program name and "
                                              "commands are correct.");
        QCOMPARE(prompts.records[1].title, QStringLiteral("Explore Error"));
        QCOMPARE(prompts.records[1].icon, MessageIcon::Critical);
        QVERIFY(opened_.folders.isEmpty());
    }

    void foldersAreComparedExactly() {
        QStringList folders;
        recordNewFolder(folders, "/a/Take/");
        recordNewFolder(folders, "/a/Take/");
        // Folders are compared with case, so "/a/Take/" and "/a/take/" both stay, while the exact
        // repeat is dropped.
        recordNewFolder(folders, "/a/take/");
        QCOMPARE(folders, (QStringList{"/a/Take/", "/a/take/"}));
    }

    // Each page gives its job as it shows it, and Execute hands that job to the results window;
    // Explore's one folder follows from the job.
    void pagesGiveTheirJobs() {
        ScriptedPrompter prompts;
        MainWindow w;
        std::vector<BatchSnapshot> launched;
        // The hook receives each job in place of opening a results window, so Execute returns at
        // once with the snapshot collected.
        w.setResultsHook([&launched](const BatchSnapshot& job) { launched.push_back(job); });
        QVERIFY(w.splitPage()->SelectedFiles()->addRow("/a/x.wav", "/a", "x.wav", 10));
        // The two folders differ in their trailing slash, "/a" and "/b/".
        QVERIFY(w.splitPage()->SelectedFiles()->addRow("/b/y.wav", "/b/", "y.wav", 10));
        // Only row 1 is checked, yet options() still lists both rows with their checked state.
        w.splitPage()->SelectedFiles()->setChecked(1, true);
        w.splitPage()->SplitOutputDestOption()[1]->setChecked(true);
        w.splitPage()->SplitTargetFolderName()->setText(folder_);
        w.splitPage()->SplitSeparatorListBox()->setCurrentRow(1);
        w.splitPage()->SplitFileChannelOption()[1]->setChecked(true);
        w.splitPage()->SwapChannelCheck()->setChecked(true);
        // Destination option 1 gives toTargetFolder, separator row 1 gives '_', and channel option
        // 1 gives upperCase.
        const SplitOptions split = w.splitPage()->options();
        QCOMPARE(split.rows.size(), size_t(2));
        QCOMPARE(split.rows[0].path, QStringLiteral("/a/x.wav"));
        QCOMPARE(split.rows[0].folder, QStringLiteral("/a"));
        QVERIFY(!split.rows[0].checked);
        QVERIFY(split.rows[1].checked);
        QVERIFY(split.toTargetFolder);
        QCOMPARE(split.targetFolder, folder_);
        QCOMPARE(split.separator, QChar(u'_'));
        QVERIFY(split.upperCase);
        QVERIFY(split.swap);
        // Execute builds its job from the current tab; index 0 is the Split page.
        control<QTabWidget>(w, "MainTab")->setCurrentIndex(0);
        // Answers Yes to the question Execute asks before it launches.
        prompts.yesNoAnswers = {true};
        w.ExecuteButton_Click();
        QCOMPARE(launched.size(), size_t(1));
        QCOMPARE(launched[0].kind, BatchKind::Split);
        QCOMPARE(launched[0].split.rows.size(), size_t(2));
        QCOMPARE(launched[0].split.rows[1].path, QStringLiteral("/b/y.wav"));
        QCOMPARE(launched[0].split.separator, QChar(u'_'));
        // For a split job sent to a target folder, Explore's one folder is that folder with a
        // slash added.
        QCOMPARE(exploreTargetFolder(launched[0]), folder_ + u'/');

        w.joinPage()->JoinChannelFiles()[0]->appendRow("/a/l1.wav", "l1.wav");
        w.joinPage()->JoinChannelFiles()[0]->appendRow("/a/l2.wav", "l2.wav");
        w.joinPage()->JoinChannelFiles()[1]->appendRow("/a/r1.wav", "r1.wav");
        w.joinPage()->JoinOutputDestOption()[1]->setChecked(true);
        w.joinPage()->ChannelNameOption()[0]->setChecked(true);
        // Before the radio button changes, the timecode is Left.
        QCOMPARE(w.joinPage()->options().timecode, JoinTimecode::Left);
        w.joinPage()->TimeCodeOption()[1]->setChecked(true);
        const JoinOptions join = w.joinPage()->options();
        QCOMPARE(join.leftPaths, (std::vector<QString>{"/a/l1.wav", "/a/l2.wav"}));
        QCOMPARE(join.rightPaths, (std::vector<QString>{"/a/r1.wav"}));
        QCOMPARE(join.destination, JoinDestination::RightFolder);
        QCOMPARE(join.name, JoinNameOption::LeftName);
        QCOMPARE(join.timecode, JoinTimecode::Right);
        control<QTabWidget>(w, "MainTab")->setCurrentIndex(1);
        prompts.yesNoAnswers = {true};
        w.ExecuteButton_Click();
        QCOMPARE(launched.size(), size_t(2));
        QCOMPARE(launched[1].kind, BatchKind::Join);
        QCOMPARE(launched[1].join.leftPaths, join.leftPaths);
        QCOMPARE(launched[1].join.timecode, JoinTimecode::Right);
        // A join job written next to the right-hand files gives Explore no single folder.
        QVERIFY(exploreTargetFolder(launched[1]).isEmpty());
        w.joinPage()->JoinOutputDestOption()[2]->setChecked(true);
        w.joinPage()->JoinTargetFolderName()->setText("/out");
        // Join destination option 2 with a target folder gives that folder with a trailing slash.
        QCOMPARE(exploreTargetFolder({BatchKind::Join, {}, w.joinPage()->options()}), QStringLiteral("/out/"));
        QCOMPARE(prompts.unexpected, 0);
    }

    // Execute over a real main window: a Join batch in the results window, then Close; the file list
    // shows the new file.
    void showResultsWindowOverTheMainWindow() {
        MainWindow w;
        QVERIFY(writeSound(path("Vox_L.wav"), monoWav(500, 1)));
        QVERIFY(writeSound(path("Vox_R.wav"), monoWav(500, 2)));
        w.joinPage()->JoinDirBox()->setPath(folder_);
        w.joinPage()->JoinFileBox()->setPath(folder_);
        control<QTabWidget>(w, "MainTab")->setCurrentIndex(1);
        ScriptedPrompter prompts;
        prompts.yesNoAnswers = {true};
        w.joinPage()->JoinChannelFiles()[0]->appendRow(path("Vox_L.wav"), "Vox_L.wav");
        w.joinPage()->JoinChannelFiles()[1]->appendRow(path("Vox_R.wav"), "Vox_R.wav");
        // Naming option 2 with destination option 0 places "Vox_L+R.wav" in the source folder.
        w.joinPage()->ChannelNameOption()[2]->setChecked(true);
        w.joinPage()->JoinOutputDestOption()[0]->setChecked(true);
        QString log;
        QTimer poll;
        // Execute runs the results window modally and returns only after it closes, so the timer
        // waits for the batch to finish, keeps its log and presses Close.
        connect(&poll, &QTimer::timeout, [&] {
            auto* results = qobject_cast<ResultsWindow*>(QApplication::activeModalWidget());
            if (results && results->batchFinished()) {
                log = results->logText();
                control<QPushButton>(*results, "CloseButton")->click();
            }
        });
        poll.start(10);
        w.ExecuteButton_Click();
        QVERIFY(log.contains("Joining as: " + path("Vox_L+R.wav") + "\r\nResult: OK\r\n"));
        // The joined file interleaves the left ramp and the right ramp sample by sample.
        QCOMPARE(readSound(path("Vox_L+R.wav")).samples, interleave(ramp(1, 500, 1), ramp(1, 500, 2)));
        // After the window closes the join file list shows the new file.
        QVERIFY(!w.joinPage()->JoinFileBox()->findItems("Vox_L+R.wav", Qt::MatchExactly).isEmpty());
    }
};

QTEST_MAIN(ResultsWindowTest)
#include "results_window_test.moc"
