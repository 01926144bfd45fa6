// Execute on each tab: the first refusal (text, title, icon, focus) with nothing launched, the
// confirmation questions, and the Atmos job through a scripted muxer and once through norvelle.
#include "batch/batch_snapshot.h"
#include "batch/match_dialog.h"
#include "chunk_builder.h"
#include "controls.h"
#include "scripted_prompter.h"

#include "common/library_binding.h"
#include "main_window/main_window.h"

#include <sndfile.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// One captured muxer call: the three paths and the mute value as passed, plus whether the wait
// cursor was up at that moment.
struct MuxCall {
    QString adm, wav, out;
    int mute = -1;
    // atmosResults expects this to be true during the call and the override cursor to be gone
    // afterwards.
    bool busyPointer = false;
};

// A window on one tab with the results window and the Match dialog counted instead of shown.
struct Harness {
    // Members are built in declaration order, so prompts exists before the window is constructed
    // and is destroyed after it.
    ScriptedPrompter prompts;
    MainWindow window;
    // Counts both results-hook and match-hook calls; zero after Execute means neither job started.
    int launched = 0;
    std::vector<MuxCall> muxCalls;

    explicit Harness(int tab) {
        window.setResultsHook([this](const BatchSnapshot&) { ++launched; });
        // The match hook also counts as a launch and hands back an empty optional, so no pairs are
        // returned.
        window.setMatchHook([this](const MatchSource&) {
            ++launched;
            return std::optional<MatchedPairs>();
        });
        // The tests use tab 0 for Split, 1 for Join and 2 for Atmos.
        control<QTabWidget>(window, "MainTab")->setCurrentIndex(tab);
        window.show();
        window.activateWindow();
        // Waiting until the window is active lets expectRefusal's focus checks compare against
        // widgets of this window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // The muxer records its call and answers `result`; `during` runs inside the call.
    void scriptMux(int result, std::function<void(const MuxCall&)> during = {}) {
        // The lambda captures this, so the override must not outlive the harness; the destructor
        // clears it.
        norvelle_binding::setMuxOverride(
            [this, result, during](const char* adm, const char* wav, const char* out, int mute) {
                MuxCall call{QString::fromUtf8(adm), QString::fromUtf8(wav), QString::fromUtf8(out), mute, false};
                // The cursor is read inside the call, which shows whether Execute had already set
                // the wait cursor before muxing.
                const QCursor* cursor = QApplication::overrideCursor();
                call.busyPointer = cursor && cursor->shape() == Qt::WaitCursor;
                muxCalls.push_back(call);
                // during runs after the call is recorded, so it can create files that the page's
                // refresh sees once the muxer returns.
                if (during) during(call);
                return result;
            });
    }
    // Clearing the override keeps one harness's script out of later cases; atmosThroughNorvelle
    // never scripts the muxer, so it reaches the real norvelle.
    ~Harness() { norvelle_binding::setMuxOverride({}); }
};

// Creates or truncates a one-byte file so that existence and overwrite checks find it; QVERIFY
// returns early if the file cannot be opened.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

}  // namespace

// Each case builds a fresh Harness, so prompt records, launch counts and the muxer override never
// carry from one case to the next.
class ExecuteTest : public QObject {
    Q_OBJECT
private:
    // Shared by every slot and removed with the test object; files such as taken.wav stay in it
    // between slots.
    QTemporaryDir dir_;

    // Runs Execute and checks the one message and that nothing was asked or launched.
    void expectRefusal(Harness& h, const QString& name, const QString& text, const QString& title, QWidget* focus) {
        // Flushes pending events so the focus the caller set is settled before Execute runs.
        QApplication::processEvents();
        h.window.ExecuteButton_Click();
        // Exactly one prompt is expected: the first failing check ends the run, and later checks
        // are never reached.
        QCOMPARE(h.prompts.records.size(), size_t(1));
        const PromptRecord& r = h.prompts.records.front();
        QVERIFY2(r.kind == PromptRecord::Message, qPrintable(name));
        QCOMPARE(r.text, text);
        QCOMPARE(r.title, title);
        QVERIFY2(r.icon == MessageIcon::Critical, qPrintable(name));
        // A null focus means the case checks focus itself, or not at all; processEvents lets any
        // pending focus change land before the comparison.
        if (focus) {
            QApplication::processEvents();
            QVERIFY2(QApplication::focusWidget() == focus, qPrintable(name));
        }
        // A refusal must start neither the results window, nor the match dialog, nor the muxer.
        QCOMPARE(h.launched, 0);
        QVERIFY(h.muxCalls.empty());
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // The folder checks come before the selection checks: "folder empty, no rows" still expects
    // the folder message with zero rows.
    void splitRefusals() {
        struct Case {
            const char* name;
            bool toFolder;
            QString folder;
            int rows;
            int checked;
            QString text;
            QString title;
            bool focusTarget;
        };
        const QString missing = dir_.filePath("no-such-folder");
        const std::vector<Case> cases = {
            {"folder empty", true, "", 3, 1, "You haven't specified a target folder for the output.",
             "Output Folder Error", true},
            {"folder empty, no rows", true, "", 0, 0, "You haven't specified a target folder for the output.",
             "Output Folder Error", true},
            {"folder missing", true, missing, 3, 1, "The specified target folder doesn't exist.", "Output Folder Error",
             true},
            {"no rows", false, "", 0, 0, "No files selected for processing.", "File Selection Error", false},
            {"rows, none checked", false, "", 3, 0, "No files selected for processing.", "File Selection Error", false},
            {"folder fine, none checked", true, dir_.path(), 2, 0, "No files selected for processing.",
             "File Selection Error", false},
        };
        for (const Case& c : cases) {
            Harness h(0);
            // Option 1 sends output to a folder; with option 0 the folder text is not checked, so
            // "no rows" with an empty folder gets the selection message.
            h.window.splitPage()->SplitOutputDestOption()[c.toFolder ? 1 : 0]->setChecked(true);
            h.window.splitPage()->SplitTargetFolderName()->setText(c.folder);
            for (int i = 0; i < c.rows; ++i)
                h.window.splitPage()->SelectedFiles()->addRow(QString("/a/%1.wav").arg(i), "/a",
                                                              QString("%1.wav").arg(i), 10);
            // Only the first `checked` rows are ticked, so "rows, none checked" has three rows and
            // no ticks.
            for (int i = 0; i < c.checked; ++i) h.window.splitPage()->SelectedFiles()->setChecked(i, true);
            // Execute is focused first; a selection error leaves focus there (checked below),
            // while a folder error moves it to the folder box.
            control<QPushButton>(h.window, "ExecuteButton")->setFocus();
            expectRefusal(h, c.name, c.text, c.title,
                          c.focusTarget ? h.window.splitPage()->SplitTargetFolderName() : nullptr);
            if (!c.focusTarget)
                QVERIFY2(QApplication::focusWidget() == control<QPushButton>(h.window, "ExecuteButton"), c.name);
        }
    }

    // Of the three rows only 0 and 2 are ticked, and the question says "2 file(s)", so the count
    // is of ticked rows, not listed rows.
    void splitQuestion() {
        for (bool answer : {false, true}) {
            Harness h(0);
            h.window.splitPage()->SplitOutputDestOption()[1]->setChecked(true);
            h.window.splitPage()->SplitTargetFolderName()->setText(dir_.path());
            for (int i = 0; i < 3; ++i)
                h.window.splitPage()->SelectedFiles()->addRow(QString("/a/%1.wav").arg(i), "/a", "x", 10);
            h.window.splitPage()->SelectedFiles()->setChecked(0, true);
            h.window.splitPage()->SelectedFiles()->setChecked(2, true);
            h.prompts.yesNoAnswers = {answer};
            h.window.ExecuteButton_Click();
            QCOMPARE(h.prompts.records.size(), size_t(1));
            QCOMPARE(h.prompts.records[0].kind, PromptRecord::Question);
            QCOMPARE(h.prompts.records[0].text,
                     QString("You are about to replicate the selected 2 file(s) into separate Left and Right channels "
                             "to the target folder(s).\nAre you sure you wish to proceed?"));
            QCOMPARE(h.prompts.records[0].title, QString("Split"));
            QVERIFY(h.prompts.records[0].icon == MessageIcon::Question);
            // Each answer gets its own harness: "no" leaves launched at 0 and "yes" makes it 1.
            QCOMPARE(h.launched, answer ? 1 : 0);
        }
    }

    // In these cases only destination 2 asks for a folder, and it does so before the lists:
    // "folder missing" has both lists empty yet gets the folder message.
    void joinRefusals() {
        struct Case {
            const char* name;
            std::size_t destination;
            QString folder;
            int left;
            int right;
            QString text;
            QString title;
            bool focusTarget;
        };
        const QString missing = dir_.filePath("no-such-folder");
        const std::vector<Case> cases = {
            {"folder empty", 2, "", 1, 1, "You haven't specified a target folder for the output.",
             "Output Folder Error", true},
            {"folder missing", 2, missing, 0, 0, "The specified target folder doesn't exist.", "Output Folder Error",
             true},
            {"both empty", 0, "", 0, 0, "No Left or Right Channel Channel files are listed for joining.",
             "File Selection Error", false},
            {"left empty", 1, "", 0, 4, "No Left Channel files are listed for joining.", "File Selection Error", false},
            {"right empty", 2, dir_.path(), 2, 0, "No Right Channel files are listed for joining.",
             "File Selection Error", false},
        };
        // No button is focused here; focus is checked only for the two folder cases.
        for (const Case& c : cases) {
            Harness h(1);
            h.window.joinPage()->JoinOutputDestOption()[c.destination]->setChecked(true);
            h.window.joinPage()->JoinTargetFolderName()->setText(c.folder);
            for (int i = 0; i < c.left; ++i)
                h.window.joinPage()->JoinChannelFiles()[0]->appendRow(QString("/l/%1.wav").arg(i), "l");
            for (int i = 0; i < c.right; ++i)
                h.window.joinPage()->JoinChannelFiles()[1]->appendRow(QString("/r/%1.wav").arg(i), "r");
            expectRefusal(h, c.name, c.text, c.title,
                          c.focusTarget ? h.window.joinPage()->JoinTargetFolderName() : nullptr);
        }
    }

    // Five left files and three right files give min(5, 3) = 3 complete pairs, the number the
    // question states.
    void joinQuestionCountsCompletePairs() {
        for (bool answer : {false, true}) {
            Harness h(1);
            h.window.joinPage()->JoinOutputDestOption()[0]->setChecked(true);
            for (int i = 0; i < 5; ++i)
                h.window.joinPage()->JoinChannelFiles()[0]->appendRow(QString("/l/%1.wav").arg(i), "l");
            for (int i = 0; i < 3; ++i)
                h.window.joinPage()->JoinChannelFiles()[1]->appendRow(QString("/r/%1.wav").arg(i), "r");
            h.prompts.yesNoAnswers = {answer};
            h.window.ExecuteButton_Click();
            QCOMPARE(h.prompts.records.size(), size_t(1));
            QCOMPARE(h.prompts.records[0].text,
                     QString("You are about to join the 3 paired Left and Right channel files into combined stereo "
                             "files to the target folder(s).\nAre you sure you wish to proceed?"));
            QCOMPARE(h.prompts.records[0].title, QString("Join"));
            QVERIFY(h.prompts.records[0].icon == MessageIcon::Question);
            QCOMPARE(h.launched, answer ? 1 : 0);
        }
    }

    void atmosRefusals() {
        // Both sources are real files, so checks on whether a file exists pass and only the
        // intended rule refuses.
        const QString adm = dir_.filePath("master.wav");
        const QString wav = dir_.filePath("stems.wav");
        touch(adm);
        touch(wav);
        struct Case {
            const char* name;
            QString adm, wav, folder, fileName;
            bool useBwfFolder;
            QString text;
            QString title;
            QLineEdit* (AtmosPage::*textFocus)() const;
            // textFocus takes precedence over listFocus; listFocus is only read when textFocus is
            // null.
            int listFocus;  // 0 BWF-ADM list, 1 standard list, 2 folder button, -1 a text box
        };
        const QString sel = "File Selection Error";
        const QString spec = "Folder Specification Error";
        // In the cases below, " ../up " contains a slash, and " . " and ".." are "." or ".." once
        // trimmed; "   " trims to empty and gets the no-name message instead.
        const QString unsafe = "The output file name cannot contain \"/\" and cannot be \".\" or \"..\".";
        // The cases run in check order; for example "output is the WAV file" joins the folder with
        // a trailing slash to the trimmed "stems" plus ".wav", which equals the Standard file.
        const std::vector<Case> cases = {
            {"nothing chosen", "", "", "", "", false, "You haven't selected either of the required source WAV files.",
             sel, nullptr, 0},
            {"no BWF-ADM file", "", wav, dir_.path(), "x", false, "You haven't selected a BWF-ADM WAV file.", sel,
             nullptr, 0},
            {"no standard file", adm, "", dir_.path(), "x", false, "You haven't selected a Standard WAV file.", sel,
             nullptr, 1},
            {"no folder, button shown", adm, wav, "", "", false, "You haven't specified a folder for the output.", spec,
             nullptr, 2},
            {"no folder, button hidden", adm, wav, "", "x", true, "You haven't specified a folder for the output.",
             spec, &AtmosPage::OutputFolderText, -1},
            {"no name", adm, wav, dir_.path(), "", false, "You haven't specified an output file name.", spec,
             &AtmosPage::OutputFileText, -1},
            {"blank name", adm, wav, dir_.path(), "   ", false, "You haven't specified an output file name.", spec,
             &AtmosPage::OutputFileText, -1},
            {"pasted slash", adm, wav, dir_.path(), " ../up ", false, unsafe, spec, &AtmosPage::OutputFileText, -1},
            {"pasted dot", adm, wav, dir_.path(), " . ", false, unsafe, spec, &AtmosPage::OutputFileText, -1},
            {"pasted dot dot", adm, wav, dir_.path(), "..", false, unsafe, spec, &AtmosPage::OutputFileText, -1},
            {"same file", adm, adm, dir_.path(), "x", false,
             "The BWF-ADM WAV file cannot be the same as the Standard WAV file.", "File Specification Error", nullptr,
             1},
            {"output is the master", adm, wav, dir_.path(), "master", false,
             "The output file cannot be one of the source WAV files.", "File Specification Error",
             &AtmosPage::OutputFileText, -1},
            {"output is the WAV file", adm, wav, dir_.path() + "/", "stems ", false,
             "The output file cannot be one of the source WAV files.", "File Specification Error",
             &AtmosPage::OutputFileText, -1},
        };
        for (const Case& c : cases) {
            Harness h(2);
            // The muxer is scripted even for refusals, so a check that let the job through would
            // be recorded in muxCalls instead of running norvelle.
            h.scriptMux(0);
            // Using the BWF-ADM folder for output hides the folder button, so the missing-folder
            // refusal must focus the folder text box instead.
            if (c.useBwfFolder) {
                h.window.atmosPage()->BWFADMFolderList()->setPath(dir_.path());
                h.window.atmosPage()->UseForOutputCheck()[0]->setChecked(true);
            }
            h.window.atmosPage()->BWFADMSelectedFileText()->setText(c.adm);
            h.window.atmosPage()->StandardSelectedFileText()->setText(c.wav);
            h.window.atmosPage()->OutputFolderText()->setText(c.folder);
            h.window.atmosPage()->OutputFileText()->setText(c.fileName);
            // The folder button is hidden exactly when the BWF-ADM folder is chosen for output.
            QCOMPARE(h.window.atmosPage()->OutputFolderButton()->isHidden(), c.useBwfFolder);
            control<QPushButton>(h.window, "ExecuteButton")->setFocus();
            QWidget* focus = c.textFocus        ? static_cast<QWidget*>((h.window.atmosPage()->*c.textFocus)())
                             : c.listFocus == 0 ? static_cast<QWidget*>(h.window.atmosPage()->BWFADMFileList())
                             : c.listFocus == 1 ? static_cast<QWidget*>(h.window.atmosPage()->StandardFileList())
                                                : static_cast<QWidget*>(h.window.atmosPage()->OutputFolderButton());
            expectRefusal(h, c.name, c.text, c.title, focus);
            // The focus target must be visible, since a hidden widget cannot hold focus for the
            // user.
            QVERIFY2(focus->isVisible(), c.name);
        }
    }

    // Results 0 and 4 count as success; 1, 2, 3 and the unlisted -1 count as failure.
    void atmosResults_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("success");
        QTest::newRow("MuxDone") << 0 << true;
        QTest::newRow("MuxUsage") << 1 << false;
        QTest::newRow("MuxChannelCount") << 2 << false;
        QTest::newRow("MuxSampleRate") << 3 << false;
        QTest::newRow("MuxFramesDiffer") << 4 << true;
        QTest::newRow("failure result") << -1 << false;
    }
    void atmosResults() {
        QFETCH(int, result);
        QFETCH(bool, success);
        QTemporaryDir work;
        const QString admFolder = work.filePath("adm");
        const QString wavFolder = work.filePath("std");
        QVERIFY(QDir().mkpath(admFolder) && QDir().mkpath(wavFolder));
        touch(admFolder + "/master.wav");
        touch(wavFolder + "/stems.wav");
        Harness h(2);
        h.window.atmosPage()->BWFADMFolderList()->setPath(admFolder);
        h.window.atmosPage()->StandardFolderList()->setPath(wavFolder);
        // The output goes into the master's folder, which is why the BWF-ADM list count shows
        // whether the output appeared.
        h.window.atmosPage()->UseForOutputCheck()[0]->setChecked(true);  // output into the master's folder
        h.window.atmosPage()->BWFADMFileList()->item(0)->setSelected(true);
        h.window.atmosPage()->StandardFileList()->item(0)->setSelected(true);
        // The default name joins the two selected base names: "master" and "stems" give "master -
        // stems".
        QCOMPARE(h.window.atmosPage()->OutputFileText()->text(), QString("master - stems"));
        // The blanks are trimmed, so the expected output is "Mix 1.wav" in the master's folder.
        h.window.atmosPage()->OutputFileText()->setText("  Mix 1 ");
        const QString output = admFolder + "/Mix 1.wav";
        // The muxer writes its output into the listed folder, and a file into the other one.
        h.scriptMux(result, [&](const MuxCall&) {
            if (success) touch(output);
            touch(wavFolder + "/new.wav");
        });
        h.window.ExecuteButton_Click();

        QCOMPARE(h.muxCalls.size(), size_t(1));
        const MuxCall& call = h.muxCalls[0];
        QCOMPARE(call.adm, admFolder + "/master.wav");
        QCOMPARE(call.wav, wavFolder + "/stems.wav");
        QCOMPARE(call.out, output);
        QCOMPARE(call.mute, 0);
        QVERIFY(call.busyPointer);
        // The wait cursor was up during the call and is removed again whatever the result.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        QCOMPARE(h.prompts.records.size(), size_t(1));
        const PromptRecord& r = h.prompts.records[0];
        if (success) {
            QCOMPARE(r.text, "Output File " + output + " Created.");
            QCOMPARE(r.title, QString("Success!"));
            QVERIFY(r.icon == MessageIcon::Information);
            // Two entries mean master.wav plus the new output; on failure no output was written,
            // so only master.wav remains.
            QCOMPARE(h.window.atmosPage()->BWFADMFileList()->count(), 2);
        } else {
            QCOMPARE(r.text, QString("There was an error creating the output file."));
            QCOMPARE(r.title, QString("Output File Error"));
            QVERIFY(r.icon == MessageIcon::Critical);
            QCOMPARE(h.window.atmosPage()->BWFADMFileList()->count(), 1);
        }
        // Two entries mean stems.wav plus new.wav: the Standard list is refreshed on both paths.
        QCOMPARE(h.window.atmosPage()->StandardFileList()->count(), 2);  // refreshed after either message
        // The chosen files stay chosen after the refresh.
        QCOMPARE(h.window.atmosPage()->BWFADMSelectedFileText()->text(), admFolder + "/master.wav");
    }

    // Blanks around a name are dropped: the output is the trimmed name and ".wav".
    void atmosNameIsTrimmed() {
        // The file and folder boxes are filled directly with no list selection, so the paths need
        // not exist for this job.
        Harness h(2);
        h.scriptMux(0);
        h.window.atmosPage()->BWFADMSelectedFileText()->setText("/m/a.wav");
        h.window.atmosPage()->StandardSelectedFileText()->setText("/m/b.wav");
        h.window.atmosPage()->OutputFolderText()->setText(dir_.path() + "/");
        h.window.atmosPage()->OutputFileText()->setText("  mix 2 ");
        h.window.ExecuteButton_Click();
        QCOMPARE(h.muxCalls.size(), size_t(1));
        // The folder's trailing slash is not doubled, and "  mix 2 " becomes "mix 2.wav".
        QCOMPARE(h.muxCalls[0].out, dir_.path() + "/mix 2.wav");
    }

    // taken.wav already exists in dir_, so naming the output "taken" triggers the overwrite
    // question before any mux.
    void atmosOverwriteQuestion() {
        const QString existing = dir_.filePath("taken.wav");
        touch(existing);
        for (bool answer : {false, true}) {
            Harness h(2);
            h.scriptMux(0);
            h.window.atmosPage()->BWFADMSelectedFileText()->setText("/m/a.wav");
            h.window.atmosPage()->StandardSelectedFileText()->setText("/m/b.wav");
            h.window.atmosPage()->OutputFolderText()->setText(dir_.path());
            h.window.atmosPage()->OutputFileText()->setText("taken");
            h.prompts.yesNoAnswers = {answer};
            h.window.ExecuteButton_Click();
            QCOMPARE(h.prompts.records[0].kind, PromptRecord::Question);
            QCOMPARE(h.prompts.records[0].text,
                     "The target file " + existing +
                         " already exists.\nAre you sure you wish to Overwrite the existing file?");
            QCOMPARE(h.prompts.records[0].title, QString("Warning!"));
            // "No" stops before the muxer; "yes" runs it and adds a second prompt, the result
            // message.
            QCOMPARE(h.muxCalls.size(), size_t(answer ? 1 : 0));
            QCOMPARE(h.prompts.records.size(), size_t(answer ? 2 : 1));
            QVERIFY(QApplication::overrideCursor() == nullptr);
        }
    }

    // One job through the real norvelle beside this program: a 4-channel master, a 2-channel WAV.
    void atmosThroughNorvelle() {
        QTemporaryDir work;
        constexpr int kFrames = 64;
        fixture::Bytes master;
        fixture::Bytes stems;
        for (int f = 0; f < kFrames; ++f) {
            for (int c = 0; c < 4; ++c) fixture::put_le(master, static_cast<uint16_t>(1000 + 10 * f + c), 2);
            for (int c = 0; c < 2; ++c) fixture::put_le(stems, static_cast<uint16_t>(20000 + 10 * f + c), 2);
        }
        fixture::write_file(work.filePath("master.wav").toStdString(), fixture::wav(4, 48000, 16, master));
        fixture::write_file(work.filePath("stems.wav").toStdString(), fixture::wav(2, 48000, 16, stems));

        Harness h(2);
        h.window.atmosPage()->BWFADMFolderList()->setPath(work.path());
        h.window.atmosPage()->StandardFolderList()->setPath(work.path());
        // Option 1 sends output to the Standard folder; both folders are the same here, and the
        // list check at the end relies on this.
        h.window.atmosPage()->UseForOutputCheck()[1]->setChecked(true);
        h.window.atmosPage()->BWFADMFileList()->findItems("master.wav", Qt::MatchExactly).first()->setSelected(true);
        h.window.atmosPage()->StandardFileList()->findItems("stems.wav", Qt::MatchExactly).first()->setSelected(true);
        h.window.ExecuteButton_Click();

        const QString output = work.filePath("master - stems.wav");
        // The one prompt is the success message for the default name "master - stems.wav".
        QCOMPARE(h.prompts.texts(), QStringList{"Output File " + output + " Created."});
        SF_INFO info{};
        SNDFILE* file = sf_open(output.toUtf8().constData(), SFM_READ, &info);
        QVERIFY(file);
        std::vector<short> samples(static_cast<size_t>(kFrames) * 4);
        // Reading all 64 frames checks the output length as well as its contents.
        QCOMPARE(sf_readf_short(file, samples.data(), kFrames), sf_count_t(kFrames));
        sf_close(file);
        QCOMPARE(info.channels, 4);
        // The expected layout is the stems in channels 0 and 1 and the master's channels 2 and 3:
        // frame 3 reads 20030, 20031, 1032, 1033.
        for (int f = 0; f < kFrames; ++f) {
            const short* frame = samples.data() + ptrdiff_t{4} * f;
            QCOMPARE(frame[0], short(20000 + 10 * f));
            QCOMPARE(frame[1], short(20000 + 10 * f + 1));
            QCOMPARE(frame[2], short(1000 + 10 * f + 2));
            QCOMPARE(frame[3], short(1000 + 10 * f + 3));
        }
        // The Standard list was refreshed after the job and now shows the new output.
        QVERIFY(h.window.atmosPage()->StandardFileList()->findItems("master - stems.wav", Qt::MatchExactly).size() ==
                1);
    }
};

// QTEST_MAIN builds the QApplication that the widgets and QApplication calls in this test need.
QTEST_MAIN(ExecuteTest)
#include "execute_test.moc"
