// The Match dialog against the real talvorn on generated files: candidates, pairing by the probed
// properties, the messages, Accept into the Join lists, and the two lists selecting together.
#include "batch/match_dialog.h"
#include "batch_harness.h"
#include "chunk_builder.h"
#include "controls.h"
#include "main_window/main_window.h"
#include "scripted_prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace harness;

namespace {

// Collects the shown texts of a list in row order, for comparing a whole list with one
// QStringList.
QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Mono 16-bit WAV files built byte by byte; `before` goes between fmt and data.
void writeMono(const QString& path, int frames, std::vector<fixture::Chunk> before = {}, uint32_t rate = 48000) {
    // Two bytes per mono 16-bit frame, so 1000 frames give 2000 bytes of sample data.
    fixture::Bytes data(static_cast<size_t>(frames) * 2);
    // Fills the samples with i * 7 cut to a byte (i = 40 gives 280, stored as 24), so the data is
    // not all zero.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    fixture::write_file(path.toStdString(), fixture::wav(1, rate, 16, data, before));
}

}  // namespace

class MatchDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The generated files' folder, made afresh by init for every test function and every data row.
    QString folder_;

    // Joins the folder and a bare file name with '/', the same full form the dialog hands back on
    // Accept.
    QString path(const QString& name) const { return folder_ + u'/' + name; }

    // Writes the files of a set: "name:kind" where kind is a (1000 frames), b (2000 frames),
    // offset (a with 20 more bytes before the data), bext (a with a broadcast chunk), pad (a with a
    // JUNK chunk as long as that broadcast chunk), stereo, text.
    void writeSet(const QStringList& files) {
        // Each `if` is checked on its own, so an unknown kind writes no file. A failing QVERIFY
        // returns only from writeSet, though the failure is still recorded.
        for (const QString& spec : files) {
            const QString name = spec.section(u':', 0, 0), kind = spec.section(u':', 1, 1);
            if (kind == "a") writeMono(path(name), 1000);
            if (kind == "b") writeMono(path(name), 2000);
            // The 20-byte JUNK chunk moves the start of the sample data later while the format and
            // length stay those of kind a.
            if (kind == "offset") writeMono(path(name), 1000, {fixture::chunk("JUNK", fixture::Bytes(20, 0))});
            if (kind == "bext") writeMono(path(name), 1000, {fixture::chunk("bext", fixture::Bytes(602, 0))});
            // The JUNK chunk has the same 602-byte body as the bext chunk, so the two files differ
            // only in the kind of chunk; the test table expects them not to pair.
            if (kind == "pad") writeMono(path(name), 1000, {fixture::chunk("JUNK", fixture::Bytes(602, 0))});
            if (kind == "stereo") QVERIFY(writeSound(path(name), stereoWav(1000)));
            if (kind == "text") QVERIFY(writeBytes(path(name), "not a sound file"));
        }
    }

    // Points all three folders at the test folder and passes the bare names in spec order,
    // including stereo and text files, so the dialog itself must filter out non-candidates.
    MatchSource sourceFor(const QStringList& files) {
        MatchSource source;
        source.shownFolder = folder_;
        source.filesFolder = folder_;
        source.joinFolder = folder_;
        for (const QString& spec : files) source.fileNames << spec.section(u':', 0, 0);
        return source;
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        folder_ = harness::makeTestFolder(dir_);
        QVERIFY(QDir(folder_).exists());
    }

    // The left list holds the first file of each pair and the right list its partner, each in
    // order of the first file.
    void matching_data() {
        QTest::addColumn<QStringList>("files");       // in the order of the Join file list
        QTest::addColumn<QStringList>("candidates");  // LeftList after opening
        QTest::addColumn<QStringList>("left");        // after Match
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<QString>("matchMessage");
        // Pairing takes each unpaired candidate and pairs it with the next one of the same format,
        // so A pairs with B and C with D.
        QTest::newRow("four alike") << QStringList{"A.wav:a", "B.wav:a", "C.wav:a", "D.wav:a"}
                                    << QStringList{"A.wav", "B.wav", "C.wav", "D.wav"} << QStringList{"A.wav", "C.wav"}
                                    << QStringList{"B.wav", "D.wav"} << "";
        // The fifth file finds no partner and is dropped from both lists after Match.
        QTest::newRow("odd one out") << QStringList{"A.wav:a", "B.wav:a", "C.wav:a", "D.wav:a", "E.wav:a"}
                                     << QStringList{"A.wav", "B.wav", "C.wav", "D.wav", "E.wav"}
                                     << QStringList{"A.wav", "C.wav"} << QStringList{"B.wav", "D.wav"} << "";
        // a1 skips the b files to pair with c1, then b1 pairs with b2; a1 and b1 head the pairs,
        // so they make up the left list.
        QTest::newRow("interleaved formats")
            << QStringList{"a1.wav:a", "b1.wav:b", "b2.wav:b", "c1.wav:a"}
            << QStringList{"a1.wav", "b1.wav", "b2.wav", "c1.wav"} << QStringList{"a1.wav", "b1.wav"}
            << QStringList{"c1.wav", "b2.wav"} << "";
        // With fewer than 2 candidates Match shows a Critical "Matching Error" and leaves the left
        // list as it was.
        QTest::newRow("one file") << QStringList{"only.wav:a"} << QStringList{"only.wav"} << QStringList{"only.wav"}
                                  << QStringList{} << "There needs to be at least 2 files to test for a match.";
        QTest::newRow("no files") << QStringList{} << QStringList{} << QStringList{} << QStringList{}
                                  << "There needs to be at least 2 files to test for a match.";
        // Two files of different lengths: Match empties both lists and shows no message.
        QTest::newRow("no pair") << QStringList{"x.wav:a", "y.wav:b"} << QStringList{"x.wav", "y.wav"} << QStringList{}
                                 << QStringList{} << "";
        QTest::newRow("data offset differs") << QStringList{"p.wav:a", "q.wav:offset"} << QStringList{"p.wav", "q.wav"}
                                             << QStringList{} << QStringList{} << "";
        QTest::newRow("broadcast chunk differs")
            << QStringList{"p.wav:bext", "q.wav:pad"} << QStringList{"p.wav", "q.wav"} << QStringList{} << QStringList{}
            << "";
        // Only mono WAV files become candidates: the stereo file and the text file never reach the
        // left list.
        QTest::newRow("stereo and text are no candidates")
            << QStringList{"m1.wav:a", "s.wav:stereo", "t.wav:text", "m2.wav:a"} << QStringList{"m1.wav", "m2.wav"}
            << QStringList{"m1.wav"} << QStringList{"m2.wav"} << "";
        QTest::newRow("names keep their case")
            << QStringList{"Take1.WAV:a", "take2.Wav:a"} << QStringList{"Take1.WAV", "take2.Wav"}
            << QStringList{"Take1.WAV"} << QStringList{"take2.Wav"} << "";
    }
    void matching() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, candidates);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        // Stays empty for rows where Match is expected to succeed or simply find no pairs.
        QFETCH(QString, matchMessage);  // NOLINT(readability-identifier-naming): named through Qt's macro
        writeSet(files);
        ScriptedPrompter prompts;
        MatchDialog dialog(sourceFor(files), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Match"));
        QCOMPARE(control<QLineEdit>(dialog, "SrcFolderName")->text(), folder_);
        QCOMPARE(entries(control<QListWidget>(dialog, "LeftList")), candidates);
        // The right list stays empty until Match runs.
        QVERIFY(entries(control<QListWidget>(dialog, "RightList")).isEmpty());
        QTest::mouseClick(control<QPushButton>(dialog, "MatchButton"), Qt::LeftButton);
        QCOMPARE(entries(control<QListWidget>(dialog, "LeftList")), left);
        QCOMPARE(entries(control<QListWidget>(dialog, "RightList")), right);
        // A Match with no message also disables the Match button; after the error message the
        // button stays enabled for another try.
        if (matchMessage.isEmpty()) {
            QVERIFY(prompts.records.empty());
            QVERIFY(!control<QPushButton>(dialog, "MatchButton")->isEnabled());
        } else {
            QCOMPARE(prompts.records.size(), size_t(1));
            QCOMPARE(prompts.records[0].text, matchMessage);
            QCOMPARE(prompts.records[0].title, QStringLiteral("Matching Error"));
            QCOMPARE(prompts.records[0].icon, MessageIcon::Critical);
            QVERIFY(control<QPushButton>(dialog, "MatchButton")->isEnabled());
        }
        // Accept: the Join lists get the pairs under their real names, or a message and no change.
        prompts.records.clear();
        // Answers the replace question Yes, so an Accept that gets as far as asking goes through.
        prompts.yesNoAnswers = {true};
        QTest::mouseClick(control<QPushButton>(dialog, "AcceptButton"), Qt::LeftButton);
        QStringList expectedLeft, expectedRight;
        for (const QString& name : left) expectedLeft << path(name);
        for (const QString& name : right) expectedRight << path(name);
        // Accept succeeds only with equal, non-empty lists. "one file" gives 1 left and 0 right,
        // so it is refused with the count message; "no pair" and "no files" leave both empty and
        // get "No files have been matched."
        if (left.size() == right.size() && !left.isEmpty()) {
            QVERIFY(dialog.accepted());
            // The accepted pairs carry full paths built from the join folder, not the bare names
            // shown.
            QCOMPARE(dialog.accepted()->leftPaths, expectedLeft);
            QCOMPARE(dialog.accepted()->rightPaths, expectedRight);
        } else {
            QVERIFY(!dialog.accepted());
            QCOMPARE(prompts.records.size(), size_t(1));
            QCOMPARE(prompts.records[0].title, QStringLiteral("Matching Error"));
            QCOMPARE(prompts.records[0].text,
                     left.isEmpty() && right.isEmpty()
                         ? QStringLiteral("No files have been matched.")
                         : QStringLiteral("The number of Left and Right channel files do not match."));
        }
    }

    void acceptRefusals_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("match");
        QTest::addColumn<QString>("message");
        // Before Match all three candidates sit in the left list and the right list is empty, so
        // the counts differ.
        QTest::newRow("before Match, three candidates") << QStringList{"a.wav:a", "b.wav:a", "c.wav:a"} << false
                                                        << "The number of Left and Right channel files do not match.";
        QTest::newRow("no candidates") << QStringList{"s.wav:stereo"} << false << "No files have been matched.";
        QTest::newRow("nothing matched") << QStringList{"x.wav:a", "y.wav:b"} << true << "No files have been matched.";
    }
    void acceptRefusals() {
        QFETCH(QStringList, files);
        QFETCH(bool, match);
        QFETCH(QString, message);
        writeSet(files);
        ScriptedPrompter prompts;
        MatchDialog dialog(sourceFor(files), nullptr);
        dialog.show();
        if (match) control<QPushButton>(dialog, "MatchButton")->click();
        // Drops any Match message so the single record checked is Accept's refusal.
        prompts.records.clear();
        QTest::mouseClick(control<QPushButton>(dialog, "AcceptButton"), Qt::LeftButton);
        QCOMPARE(prompts.records.size(), size_t(1));
        QCOMPARE(prompts.records[0].text, message);
        QCOMPARE(prompts.records[0].title, QStringLiteral("Matching Error"));
        QVERIFY(!dialog.accepted());
        // A refused Accept keeps the dialog open.
        QVERIFY(dialog.isVisible());
    }

    // Accept over the real main window: the question, No keeps everything, Yes replaces both Join
    // lists with the real names and closes the dialog.
    void acceptFillsTheJoinLists() {
        // Kick_L and Kick_R share one format and Snare and snare2 another, giving two pairs.
        const QStringList files{"Kick_L.WAV:a", "Kick_R.WAV:a", "Snare.wav:b", "snare2.wav:b"};
        writeSet(files);
        MainWindow w;
        w.joinPage()->JoinDirBox()->setPath(folder_);
        w.joinPage()->JoinFileBox()->setPath(folder_);
        w.joinPage()->JoinChannelFiles()[0]->appendRow("/old/l.wav", "l.wav");
        w.joinPage()->JoinChannelFiles()[1]->appendRow("/old/r.wav", "r.wav");
        ScriptedPrompter prompts;
        // The first Accept is answered No and the second Yes.
        prompts.yesNoAnswers = {false, true};
        QStringList leftShown, rightShown;
        bool stayedOpenAfterNo = false;
        // The dialog runs modally inside the Match click below, so this zero-delay timer acts from
        // within that modal loop, after the dialog is active.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<MatchDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            control<QPushButton>(*dialog, "MatchButton")->click();
            leftShown = entries(control<QListWidget>(*dialog, "LeftList"));
            rightShown = entries(control<QListWidget>(*dialog, "RightList"));
            control<QPushButton>(*dialog, "AcceptButton")->click();  // answered No
            // After No the dialog must still be visible and the left Join list must still hold
            // only its old row.
            stayedOpenAfterNo =
                dialog->isVisible() && w.joinPage()->JoinChannelFiles()[0]->keys() == QStringList{"/old/l.wav"};
            control<QPushButton>(*dialog, "AcceptButton")->click();  // answered Yes
        });
        w.joinPage()->MatchButton()->click();
        QVERIFY(stayedOpenAfterNo);
        QCOMPARE(prompts.records.size(), size_t(2));
        QCOMPARE(prompts.records[0].text,
                 QStringLiteral("You are about to replace the designated Left and Right Channel "
                                "files on the main screen with those listed above.\nAre you sure "
                                "you wish to proceed?"));
        QCOMPARE(prompts.records[0].title, QStringLiteral("Vantrel"));
        // The replace question uses no icon, unlike the Critical matching errors.
        QCOMPARE(prompts.records[0].icon, MessageIcon::None);
        // The file list is sorted by name: Kick_L, Kick_R, Snare, snare2.
        QCOMPARE(leftShown.size(), 2);
        // Yes replaced the old rows entirely: each Join list holds exactly the two full paths of
        // its side, in the dialog's order.
        QCOMPARE(w.joinPage()->JoinChannelFiles()[0]->keys(), (QStringList{path(leftShown[0]), path(leftShown[1])}));
        QCOMPARE(w.joinPage()->JoinChannelFiles()[1]->keys(), (QStringList{path(rightShown[0]), path(rightShown[1])}));
        // The Join list shows the bare name while its key is the full path.
        QCOMPARE(w.joinPage()->JoinChannelFiles()[0]->textAt(0), leftShown[0]);
        QVERIFY(leftShown.contains("Kick_L.WAV") || rightShown.contains("Kick_L.WAV"));
        // No modal widget remains, so the Yes answer closed the dialog.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // The probe's data length holds 32 bits; files whose sample data differ by exactly 4 GiB must
    // not pair as equal.
    void dataSizesFourGiBApartDoNotPair() {
        // All three records agree in data_length (3000); only dataSize tells them apart.
        ProbeRecord small;
        small.channels = 1;
        small.bits = 24;
        small.block_align = 3;
        small.samplerate = 48000;
        small.data_length = 3000;
        small.dataSize = 3000;
        ProbeRecord large = small;
        // 3000 + 2^32 = 4294970296, which would equal 3000 if cut to 32 bits.
        large.dataSize = small.dataSize + (uint64_t(1) << 32);
        ProbeRecord same = small;
        const std::vector<MatchFileInfo> candidates = {
            matchInfoFromProbe("a.wav", small), matchInfoFromProbe("b.wav", large), matchInfoFromProbe("c.wav", same)};
        QVERIFY(!sameAudioFormat(candidates[0], candidates[1]));
        // a pairs with its identical copy c, and b is left out; the comparison must look at the
        // full 64-bit dataSize.
        QCOMPARE(pairCandidates(candidates), (std::vector<std::pair<int, int>>{{0, 2}}));
    }

    void cancelKeepsTheJoinLists() {
        writeSet({"a.wav:a", "b.wav:a"});
        MainWindow w;
        w.joinPage()->JoinDirBox()->setPath(folder_);
        w.joinPage()->JoinFileBox()->setPath(folder_);
        w.joinPage()->JoinChannelFiles()[0]->appendRow("/old/l.wav", "l.wav");
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<MatchDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            control<QPushButton>(*dialog, "MatchButton")->click();
            // Escape after a successful Match closes the dialog without accepting.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        w.joinPage()->MatchButton()->click();
        // The left Join list keeps its old row and the right list stays empty.
        QCOMPARE(w.joinPage()->JoinChannelFiles()[0]->keys(), QStringList{"/old/l.wav"});
        QCOMPARE(w.joinPage()->JoinChannelFiles()[1]->rowCount(), 0);
    }

    void listsSelectTogether() {
        QStringList files;
        // Eight alike files give four pairs: f0 with f1, f2 with f3, and so on.
        for (int i = 0; i < 8; ++i) files << QStringLiteral("f%1.wav:a").arg(i);
        writeSet(files);
        MatchDialog dialog(sourceFor(files), nullptr);
        dialog.show();
        control<QPushButton>(dialog, "MatchButton")->click();
        auto* left = control<QListWidget>(dialog, "LeftList");
        auto* right = control<QListWidget>(dialog, "RightList");
        QCOMPARE(left->count(), 4);
        // Clicks row 2 by its on-screen position, as a user would; the other list follows to the
        // same row.
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, left->visualItemRect(left->item(2)).center());
        QCOMPARE(left->currentRow(), 2);
        QCOMPARE(right->currentRow(), 2);
        // A click in the right list moves the left list too, so selection follows in both
        // directions.
        QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, right->visualItemRect(right->item(1)).center());
        QCOMPARE(left->currentRow(), 1);
        QCOMPARE(right->currentRow(), 1);
    }
};

// A full QApplication is needed, since the tests show dialogs and a main window.
QTEST_MAIN(MatchDialogTest)
#include "match_dialog_test.moc"
