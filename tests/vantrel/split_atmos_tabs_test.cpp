// The Split and Atmos tab pages: naming example, Selected Files sorting and check marks, Remove,
// destination options, drops, the Atmos check-box cascade, the proposed name and its key filter.
#include "batch/batch_snapshot.h"
#include "batch/match_dialog.h"
#include "chunk_builder.h"
#include "controls.h"
#include "scripted_prompter.h"

#include "main_window/join_tab_drag_mime.h"
#include "main_window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

struct Harness {
    ScriptedPrompter prompts;
    MainWindow window;
    // The tab index picks the page under test, 0 for Split and 2 for Atmos in this file.
    explicit Harness(int tab) {
        // Matching always reports no match and results are dropped, so the batch steps neither
        // open dialogs nor do real work.
        window.setMatchHook([](const MatchSource&) { return std::optional<MatchedPairs>(); });
        window.setResultsHook([](const BatchSnapshot&) {});
        control<QTabWidget>(window, "MainTab")->setCurrentIndex(tab);
        window.resize(1400, 900);
        // The window must be shown and active before a test sends mouse clicks and key presses, or
        // those events would not reach the widgets.
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// Collects the text of one column from every top-level row in display order, so a comparison
// checks the current sort.
QStringList column(const QTreeWidget* list, int col) {
    QStringList out;
    for (int row = 0; row < list->topLevelItemCount(); ++row) out << list->topLevelItem(row)->text(col);
    return out;
}

// Clicks the middle of a header section in viewport coordinates. For example, a section at 200
// that is 100 wide is clicked at x=250, at half the header's height.
void clickHeader(SelectedFilesView* list, int section) {
    QHeaderView* header = list->header();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Sends drag-enter and then drop at one fixed point through sendEvent. Both are delivered at once
// without a real drag loop, and the enter comes first so the view can accept the drag.
void dropOn(QWidget* viewport, const QMimeData* data) {
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
}

// Writes a 44100 Hz, 16-bit file of 16 frames: 16*channels little-endian samples counting up from
// 0. For example, 2 channels give 32 samples, 64 data bytes.
void writeWav(const QString& path, uint16_t channels) {
    fixture::Bytes samples;
    for (int i = 0; i < 16 * channels; ++i) fixture::put_le(samples, static_cast<uint16_t>(i), 2);
    fixture::write_file(path.toStdString(), fixture::wav(channels, 44100, 16, samples));
}

// Creates an empty file. It is closed when the QFile goes out of scope, and a failed QVERIFY
// returns only from this helper.
void makeFile(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

}  // namespace

class SplitAtmosTabsTest : public QObject {
    Q_OBJECT
private slots:
    // Three separators times two letter cases give six rows. letters 0 means lower case, 1 upper.
    // For example, "_ upper" expects "Examples---- Left: wavefile_L.wav ---- Right:
    // wavefile_R.wav".
    void namingExampleFollowsTheOptions_data() {
        QTest::addColumn<int>("separator");
        QTest::addColumn<int>("letters");
        QTest::addColumn<QString>("expected");
        const char* separators[] = {".", "_", "-"};
        for (int s = 0; s < 3; ++s)
            for (int c = 0; c < 2; ++c) {
                const QString l = c ? "L" : "l";
                const QString r = c ? "R" : "r";
                QTest::addRow("%s %s", separators[s], c ? "upper" : "lower")
                    << s << c
                    << QString("Examples---- Left: wavefile%1%2.wav ---- Right: wavefile%1%3.wav")
                           .arg(separators[s], l, r);
            }
    }
    void namingExampleFollowsTheOptions() {
        QFETCH(int, separator);
        QFETCH(int, letters);
        QFETCH(QString, expected);
        Harness h(0);
        const auto& letterOptions = h.window.splitPage()->SplitFileChannelOption();
        const auto chosen = static_cast<std::size_t>(letters);
        // Selects the other letter option and another separator first, so the wanted choices below
        // are real changes. The example must update on each change. For example, separator 2 first
        // sets row 0, then row 2.
        letterOptions.at(1 - chosen)->setChecked(true);
        h.window.splitPage()->SplitSeparatorListBox()->setCurrentRow((separator + 1) % 3);
        letterOptions.at(chosen)->setChecked(true);
        h.window.splitPage()->SplitSeparatorListBox()->setCurrentRow(separator);
        QCOMPARE(h.window.splitPage()->OutputFileExample()->text(), expected);
    }

    void sizeSortsByNumber() {
        Harness h(0);
        SelectedFilesView* list = h.window.splitPage()->SelectedFiles();
        list->addRow("/a/big.wav", "/a", "big.wav", 10000);
        list->addRow("/a/small.wav", "/a", "small.wav", 9999);
        // A row written without its byte count (by other code) sorts by the digits of its text.
        auto* plain = new QTreeWidgetItem(QStringList{"/a", "huge.wav", "1.234.567"});
        plain->setData(0, Qt::UserRole, "/a/huge.wav");
        list->addTopLevelItem(plain);
        list->addRow("/a/zero.wav", "/a", "zero.wav", 0);
        // Rows keep insertion order until a header is clicked.
        QCOMPARE(list->isSorted(), false);

        // The first click sorts ascending by number, not text: as text, "10000" would sort before
        // "9999".
        clickHeader(list, SelectedFilesView::SizeColumn);
        QCOMPARE(column(list, 1), QStringList({"zero.wav", "small.wav", "big.wav", "huge.wav"}));
        // The key is the Size column, index 2, and order 0 is ascending.
        QCOMPARE(list->sortKey(), 2);
        QCOMPARE(list->sortOrder(), 0);
        QCOMPARE(list->topLevelItem(0)->text(2), QString("0"));
        QCOMPARE(list->sizeAt(3), qint64(1234567));
        // No override cursor may be left set after sorting.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        clickHeader(list, SelectedFilesView::SizeColumn);
        QCOMPARE(column(list, 1), QStringList({"huge.wav", "big.wav", "small.wav", "zero.wav"}));
        QCOMPARE(list->sortOrder(), 1);

        // Another column keeps the order: descending by name.
        clickHeader(list, SelectedFilesView::FileColumn);
        QCOMPARE(column(list, 1), QStringList({"zero.wav", "small.wav", "huge.wav", "big.wav"}));
        QCOMPARE(list->sortKey(), 1);

        // Rows added later take their sorted place.
        list->addRow("/b/middle.wav", "/b", "middle.wav", 5);
        QCOMPARE(column(list, 1), QStringList({"zero.wav", "small.wav", "middle.wav", "huge.wav", "big.wav"}));
        auto* late = new QTreeWidgetItem(QStringList{"/b", "yak.wav", "7"});
        late->setData(0, Qt::UserRole, "/b/yak.wav");
        // A row added directly with addTopLevelItem is placed by the view itself and may move
        // later, so QTRY_COMPARE polls until the order settles.
        list->addTopLevelItem(late);
        QTRY_COMPARE(column(list, 1),
                     QStringList({"zero.wav", "yak.wav", "small.wav", "middle.wav", "huge.wav", "big.wav"}));
    }

    void checkMarksAndRowClicks() {
        Harness h(0);
        SelectedFilesView* list = h.window.splitPage()->SelectedFiles();
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) list->addRow(QString("/s/") + name, "/s", name, 1);
        // Row 0 starts selected, so the check below shows a text click moves the selection as well
        // as toggling the mark.
        list->topLevelItem(0)->setSelected(true);
        // A click on the text of row 1 inverts its mark and leaves it the only selected row.
        const QRect text = list->visualItemRect(list->topLevelItem(1));
        // The click is aimed 10 pixels into column 1 of row 1.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(list->columnViewportPosition(1) + 10, text.center().y()));
        QVERIFY(list->isChecked(1));
        QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(1)});
        // The same click again clears the mark, so a click toggles rather than only sets.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(list->columnViewportPosition(1) + 10, text.center().y()));
        QVERIFY(!list->isChecked(1));

        // As the checks assert: 3 marks every row, 4 clears all marks, 5 inverts them, and 9
        // leaves the count as it was.
        h.window.splitPage()->SplitSelectButton_Click(3);
        QCOMPARE(list->checkedCount(), 3);
        h.window.splitPage()->SplitSelectButton_Click(4);
        QCOMPARE(list->checkedCount(), 0);
        list->setChecked(2, true);
        h.window.splitPage()->SplitSelectButton_Click(5);
        QCOMPARE(list->checkedKeys(), QStringList({"/s/a.wav", "/s/b.wav"}));
        h.window.splitPage()->SplitSelectButton_Click(9);
        QCOMPARE(list->checkedCount(), 2);
    }

    void removeMarkedRows() {
        Harness h(0);
        SelectedFilesView* list = h.window.splitPage()->SelectedFiles();
        for (int i = 0; i < 5; ++i) list->addRow(QString("/s/%1.wav").arg(i), "/s", QString("%1.wav").arg(i), 1);
        // Nothing is marked yet, so a File Error message is shown and nothing is asked.
        h.window.splitPage()->SplitRemoveButton_Click();
        QCOMPARE(h.prompts.texts(), QStringList{"No files selected."});
        QCOMPARE(h.prompts.records[0].title, QString("File Error"));
        for (int row : {0, 2, 4}) list->setChecked(row, true);
        // Answers are used in order: the first Remove is refused and all five rows stay; the
        // second is confirmed.
        h.prompts.yesNoAnswers = {false, true};
        h.window.splitPage()->SplitRemoveButton_Click();
        QCOMPARE(h.prompts.records.back().text, QString("Remove 3 file(s) from the Selected Files list?"));
        QCOMPARE(h.prompts.records.back().title, QString("Remove"));
        QCOMPARE(list->rowCount(), 5);
        h.window.splitPage()->SplitRemoveButton_Click();
        // Rows 0, 2 and 4 were marked, so 1.wav and 3.wav remain.
        QCOMPARE(column(list, 1), QStringList({"1.wav", "3.wav"}));
    }

    void destinationOptionsEnableTheTargetFolder() {
        Harness h(0);
        h.window.splitPage()->SplitOutputDestOption()[1]->setChecked(true);
        QVERIFY(h.window.splitPage()->SplitTargetFolderName()->isEnabled() &&
                h.window.splitPage()->SplitTargetFolderButton()->isEnabled());
        h.window.splitPage()->SplitOutputDestOption()[0]->setChecked(true);
        QVERIFY(!h.window.splitPage()->SplitTargetFolderName()->isEnabled() &&
                !h.window.splitPage()->SplitTargetFolderButton()->isEnabled());
        // The order 2, 0, 2, 1 covers both enabling and disabling; only Join option 2 enables its
        // target folder.
        for (std::size_t i : {2u, 0u, 2u, 1u}) {
            h.window.joinPage()->JoinOutputDestOption()[i]->setChecked(true);
            QCOMPARE(h.window.joinPage()->JoinTargetFolderName()->isEnabled(), i == 2);
            QCOMPARE(h.window.joinPage()->JoinTargetFolderButton()->isEnabled(), i == 2);
        }
    }

    void targetFolderPickers() {
        Harness h(0);
        h.window.splitPage()->SplitTargetFolderName()->setText("/old");
        // An empty answer stands for a cancelled dialog, so the old text must stay; the second
        // answer replaces it.
        h.prompts.folderAnswers = {QString(), "/new"};
        h.window.splitPage()->SplitTargetFolderButton_Click();
        QCOMPARE(h.window.splitPage()->SplitTargetFolderName()->text(), QString("/old"));
        h.window.splitPage()->SplitTargetFolderButton_Click();
        QCOMPARE(h.window.splitPage()->SplitTargetFolderName()->text(), QString("/new"));
        QCOMPARE(h.prompts.records[0].text, QString("Please select a folder for all audio files."));
        h.window.atmosPage()->OutputFolderText()->setText("/kept");
        h.prompts.folderAnswers = {QString(), "/out"};
        h.window.atmosPage()->OutputFolderButton_Click();
        QCOMPARE(h.window.atmosPage()->OutputFolderText()->text(), QString("/kept"));
        h.window.atmosPage()->OutputFolderButton_Click();
        QCOMPARE(h.window.atmosPage()->OutputFolderText()->text(), QString("/out"));
        QCOMPARE(h.prompts.records.back().text, QString("Please select an output folder."));
        // No prompt arrived beyond the scripted ones.
        QCOMPARE(h.prompts.unexpected, 0);
    }

    void fileListDragAndDesktopDropOntoSelectedFiles() {
        QTemporaryDir dir;
        writeWav(dir.filePath("st1.wav"), 2);
        writeWav(dir.filePath("st2.wav"), 2);
        writeWav(dir.filePath("mono.wav"), 1);
        Harness h(0);
        h.window.splitPage()->SplitDirBox()->setPath(dir.path());
        QCOMPARE(h.window.splitPage()->SplitFileBox()->count(), 3);
        // After this call the file list's drag data carries all three files: two are added and one
        // is reported as refused.
        h.window.splitPage()->SplitSelectButton_Click(0);
        std::unique_ptr<QMimeData> fileList(dragdata::fileListData());
        dropOn(h.window.splitPage()->SelectedFiles()->viewport(), fileList.get());
        QCOMPARE(h.window.splitPage()->SelectedFiles()->rowCount(), 2);
        // The mono file is refused, and the message counts it.
        QCOMPARE(h.prompts.texts(), QStringList{"1 file(s) were not added to the Selected Files list as they are not "
                                                "2-channel audio files and therefore cannot be split."});
        QMimeData desktop;
        desktop.setUrls({QUrl::fromLocalFile(dir.filePath("st1.wav")), QUrl::fromLocalFile(dir.filePath("mono.wav"))});
        dropOn(h.window.splitPage()->SelectedFiles()->viewport(), &desktop);
        // st1.wav is listed already and mono.wav is refused, so the count stays at 2. A desktop
        // drop uses its own wording, which names WAV and AIF.
        QCOMPARE(h.window.splitPage()->SelectedFiles()->rowCount(), 2);  // st1.wav is listed already
        QCOMPARE(h.prompts.records.back().text,
                 QString("1 file(s) were not added to the Selected Files list as they "
                         "are not 2-channel WAV or AIF audio files and therefore cannot be split."));
    }

    void fileListTooltipAndFolderDrop() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("inner"));
        makeFile(dir.filePath("take.wav"));
        Harness h(0);
        h.window.splitPage()->SplitDirBox()->setPath(dir.path());
        QListWidget* files = h.window.splitPage()->SplitFileBox();
        const QPoint onEntry = files->visualItemRect(files->item(0)).center();
        // A plain mouse move over the entry, sent directly, is enough to set the list's tooltip to
        // the entry's name.
        QMouseEvent move(QEvent::MouseMove, onEntry, files->viewport()->mapToGlobal(onEntry), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(files->viewport(), &move);
        QCOMPARE(files->toolTip(), QString("take.wav"));

        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(dir.filePath("take.wav"))});
        // A file alone dropped on the folder box leaves its path unchanged.
        dropOn(h.window.splitPage()->SplitDirBox()->viewport(), &file);
        QCOMPARE(h.window.splitPage()->SplitDirBox()->path(), dir.path());
        QMimeData folder;
        // With a folder and a file dropped together, the folder is opened, and the file box
        // follows it.
        folder.setUrls({QUrl::fromLocalFile(dir.filePath("inner")), QUrl::fromLocalFile(dir.filePath("take.wav"))});
        dropOn(h.window.splitPage()->SplitDirBox()->viewport(), &folder);
        QCOMPARE(h.window.splitPage()->SplitDirBox()->path(), dir.filePath("inner"));
        QCOMPARE(h.window.splitPage()->SplitFileBox()->path(), dir.filePath("inner"));
    }

    void atmosTetherCascade() {
        QTemporaryDir dir;
        const QString adm = dir.filePath("adm");
        const QString std1 = dir.filePath("std");
        QVERIFY(QDir().mkpath(adm) && QDir().mkpath(std1));
        Harness h(2);
        MainWindow& w = h.window;
        w.atmosPage()->BWFADMFolderList()->setPath(adm);
        w.atmosPage()->StandardFolderList()->setPath(std1);
        QVERIFY(!w.atmosPage()->OutputFolderButton()->isHidden());

        // Marking the Standard box copies the Standard folder into the output text and hides the
        // folder button.
        w.atmosPage()->UseForOutputCheck()[1]->setChecked(true);
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), std1);
        QVERIFY(w.atmosPage()->OutputFolderButton()->isHidden());

        // Tethering clears the Standard box and sets the BWF-ADM box. The output becomes the ADM
        // folder, the Standard drive and folder lists are disabled, and the Standard list moves to
        // the ADM folder. Only the Standard file list stays usable.
        w.atmosPage()->TetherCheck()->setChecked(true);
        QVERIFY(!w.atmosPage()->UseForOutputCheck()[1]->isChecked());
        QVERIFY(w.atmosPage()->UseForOutputCheck()[0]->isChecked());
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), adm);
        QVERIFY(w.atmosPage()->OutputFolderButton()->isHidden());
        QVERIFY(!w.atmosPage()->UseForOutputCheck()[1]->isEnabled());
        QVERIFY(!w.atmosPage()->StandardDriveList()->isEnabled() && !w.atmosPage()->StandardFolderList()->isEnabled());
        QVERIFY(w.atmosPage()->StandardFileList()->isEnabled());
        QCOMPARE(w.atmosPage()->StandardFolderList()->path(), adm);

        // Untethering enables the Standard box and folder list again.
        w.atmosPage()->TetherCheck()->setChecked(false);
        QVERIFY(w.atmosPage()->UseForOutputCheck()[1]->isEnabled() && w.atmosPage()->StandardFolderList()->isEnabled());
    }

    void atmosUseForOutputBoxesExcludeEachOther() {
        QTemporaryDir dir;
        const QString adm = dir.filePath("adm");
        const QString std1 = dir.filePath("std");
        QVERIFY(QDir().mkpath(adm) && QDir().mkpath(std1));
        Harness h(2);
        MainWindow& w = h.window;
        w.atmosPage()->BWFADMFolderList()->setPath(adm);
        w.atmosPage()->StandardFolderList()->setPath(std1);
        w.atmosPage()->UseForOutputCheck()[0]->setChecked(true);
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), adm);
        // The two boxes exclude each other: setting box 1 clears box 0 and takes its folder.
        w.atmosPage()->UseForOutputCheck()[1]->setChecked(true);
        QVERIFY(!w.atmosPage()->UseForOutputCheck()[0]->isChecked());
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), std1);
        // Clearing a box keeps the last folder text and shows the folder button again.
        w.atmosPage()->UseForOutputCheck()[1]->setChecked(false);
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), std1);  // clearing leaves the text
        QVERIFY(!w.atmosPage()->OutputFolderButton()->isHidden());
        // The BWF-ADM folder keeps the output folder while its box is set.
        w.atmosPage()->UseForOutputCheck()[0]->setChecked(true);
        // While box 0 is set, a new BWF-ADM path is copied into the output text straight away.
        w.atmosPage()->BWFADMFolderList()->setPath(dir.path());
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), dir.path());
    }

    void atmosTetherMovesTheStandardListsOnly() {
        QTemporaryDir dir;
        const QString one = dir.filePath("one");
        const QString two = dir.filePath("two");
        QVERIFY(QDir().mkpath(one) && QDir().mkpath(two));
        makeFile(one + "/y.wav");
        makeFile(one + "/x.wav");
        Harness h(2);
        MainWindow& w = h.window;
        w.atmosPage()->BWFADMFolderList()->setPath(one);
        w.atmosPage()->TetherCheck()->setChecked(true);
        // The Standard list has moved to the ADM folder "one", so it shows its two files.
        QCOMPARE(w.atmosPage()->StandardFileList()->count(), 2);
        w.atmosPage()->StandardFileList()->findItems("y.wav", Qt::MatchExactly).first()->setSelected(true);
        QCOMPARE(w.atmosPage()->StandardSelectedFileText()->text(), one + "/y.wav");
        // Only the Standard side is chosen, so the proposed name has an empty left part: " - y".
        QCOMPARE(w.atmosPage()->OutputFileText()->text(), QString(" - y"));
        w.atmosPage()->BWFADMFileList()->findItems("x.wav", Qt::MatchExactly).first()->setSelected(true);
        QCOMPARE(w.atmosPage()->OutputFileText()->text(), QString("x - y"));
        QCOMPARE(w.atmosPage()->BWFADMSelectedFileText()->text(), one + "/x.wav");

        // Under the tether, a new BWF-ADM path moves the Standard folder too. It clears the
        // Standard list's selection but leaves the chosen Standard file text as it was.
        w.atmosPage()->BWFADMFolderList()->setPath(two);
        QCOMPARE(w.atmosPage()->StandardFolderList()->path(), two);
        QCOMPARE(w.atmosPage()->StandardFileList()->selectedItems().size(), 0);
        QCOMPARE(w.atmosPage()->StandardSelectedFileText()->text(), one + "/y.wav");
        // The tether is one way.
        w.atmosPage()->TetherCheck()->setChecked(false);
        w.atmosPage()->StandardFolderList()->setPath(one);
        QCOMPARE(w.atmosPage()->BWFADMFolderList()->path(), two);
    }

    void clickOnTheChosenFileProposesTheNameAgain() {
        QTemporaryDir dir;
        makeFile(dir.filePath("x.wav"));
        makeFile(dir.filePath("y.wav"));
        Harness h(2);
        MainWindow& w = h.window;
        w.atmosPage()->BWFADMFolderList()->setPath(dir.path());
        w.atmosPage()->StandardFolderList()->setPath(dir.path());
        // Real mouse clicks are used, because a click on an entry that is already selected does
        // not change the selection.
        auto clickEntry = [](FileListBox* list, const QString& name) {
            QListWidgetItem* entry = list->findItems(name, Qt::MatchExactly).first();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(entry).center());
        };
        clickEntry(w.atmosPage()->StandardFileList(), "y.wav");
        clickEntry(w.atmosPage()->BWFADMFileList(), "x.wav");
        QCOMPARE(w.atmosPage()->OutputFileText()->text(), QString("x - y"));
        // Every click replaces a typed name, also on the entry already chosen, on either side.
        w.atmosPage()->OutputFileText()->setText("Typed");
        // The click on x.wav, already chosen, proposes the name again over the typed one.
        clickEntry(w.atmosPage()->BWFADMFileList(), "x.wav");
        QCOMPARE(w.atmosPage()->OutputFileText()->text(), QString("x - y"));
        w.atmosPage()->OutputFileText()->setText("Typed");
        clickEntry(w.atmosPage()->StandardFileList(), "y.wav");
        QCOMPARE(w.atmosPage()->OutputFileText()->text(), QString("x - y"));
        QCOMPARE(w.atmosPage()->BWFADMSelectedFileText()->text(), dir.filePath("x.wav"));
        QCOMPARE(w.atmosPage()->StandardSelectedFileText()->text(), dir.filePath("y.wav"));
        // Choosing files raised no prompt.
        QCOMPARE(h.prompts.records.size(), size_t(0));
    }

    void outputNameKeyFilter() {
        Harness h(2);
        QLineEdit* name = h.window.atmosPage()->OutputFileText();
        name->setFocus();
        // Dots, slashes, colons and the characters *?"<>|[]=+,; are dropped as typed; letters,
        // digits and spaces stay, giving "Take1 abcx".
        QTest::keyClicks(name, "Take.1 a/b:c*?\"<>|[x]=+,;");
        QCOMPARE(name->text(), QString("Take1 abcx"));
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->text(), QString("Take1 abc"));
        // All of these punctuation characters pass the filter.
        QTest::keyClicks(name, "!#$%&'()-@^_`{}~");
        QCOMPARE(name->text(), QString("Take1 abc!#$%&'()-@^_`{}~"));
        // Return leaves the text as it is.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(name->text(), QString("Take1 abc!#$%&'()-@^_`{}~"));

        // Letters of any script, a letter beyond the first plane (two halves of one key's text) and
        // the vowel sign a Devanagari letter is written with; other characters stay out.
        name->clear();
        const QStringList keys = {"C",
                                  "a",
                                  "f",
                                  "\u00E9",
                                  " ",
                                  "\u0416",
                                  "\u00AB" /*«*/,
                                  "\u4E2D",
                                  "\U00020000",
                                  "\uFF0F" /*／*/,
                                  "\u0939",
                                  "\u093F",
                                  "\U0001F600",
                                  "\u2014" /*—*/,
                                  "\u0663" /*٣*/};
        for (const QString& key : keys) {
            // Each key is one press with an unknown key code, so the filter judges by the event
            // text alone. U+20000 arrives as two UTF-16 halves in one event.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
            QApplication::sendEvent(name, &press);
        }
        // «, ／, the emoji, the dash and the Arabic-Indic digit are refused, though ASCII digits
        // were accepted above. The Devanagari vowel sign is kept.
        QCOMPARE(name->text(), QStringLiteral("Caf\u00E9 \u0416\u4E2D\U00020000\u0939\u093F"));

        // A paste shortcut is a control key: it changes nothing.
        name->setText("Mix");
        QGuiApplication::clipboard()->setText("../escape");
        // The cursor goes to the end without a selection, so a paste would append.
        name->end(false);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(name->text(), QString("Mix"));
        // A paste from the context menu is not filtered; Execute refuses the result instead.
        name->paste();
        QCOMPARE(name->text(), QString("Mix../escape"));
    }
};

// Creates the application and runs every private slot of the test object in order.
QTEST_MAIN(SplitAtmosTabsTest)
#include "split_atmos_tabs_test.moc"
