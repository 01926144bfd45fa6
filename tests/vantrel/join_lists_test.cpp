// The Join lists: rows dragged within and between the lists, files dragged in from the file list or
// dropped from the desktop, the pair shown in bold, auto-scroll, and the list buttons.
#include "batch/batch_snapshot.h"
#include "batch/match_dialog.h"
#include "chunk_builder.h"
#include "controls.h"
#include "scripted_prompter.h"

#include "main_window/join_tab_drag_mime.h"
#include "main_window/main_window.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QComboBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Shows the main window on main-tab index 1 and waits until it is exposed, so row rectangles,
// viewport sizes and focus are real when the tests send events. The match hook only counts its
// calls and returns an empty optional. The results hook does nothing.
struct Harness {
    ScriptedPrompter prompts;
    MainWindow window;
    // Counts calls to the match hook; matchRefusesTheMixedType reads it to see whether
    // MatchButton_Click got past its file-type check.
    int matched = 0;
    Harness() {
        window.setMatchHook([this](const MatchSource&) {
            ++matched;
            return std::optional<MatchedPairs>();
        });
        window.setResultsHook([](const BatchSnapshot&) {});
        control<QTabWidget>(window, "MainTab")->setCurrentIndex(1);
        // A tall window gives the lists a viewport large enough for the row points, the empty
        // space below the rows and the scroll zones used below.
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Side 0 left, 1 right, as the tests number them.
    JoinListWidget* list(int side) { return window.joinPage()->JoinChannelFiles().at(static_cast<std::size_t>(side)); }
};

// Fills a list with rows "/<folder>/<name>" for each name.
void fill(JoinListWidget* list, const QString& folder, const QStringList& names) {
    // A QVERIFY failure here returns only from fill, but Qt still records it against the running
    // test. Keys take the form "/s/A", which rowMoves and swap later compare through keyAt.
    for (const QString& name : names)
        QVERIFY(list->appendRow("/" + folder + "/" + name, name, "/" + folder + "/" + name));
}

// Row texts from top to bottom, for comparing a whole list in one QCOMPARE.
QStringList texts(const JoinListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->rowCount(); ++row) out << list->textAt(row);
    return out;
}

// A point on `row`, or on the empty space below the last row when row is -1.
QPoint pointOn(JoinListWidget* list, int row) {
    if (row >= 0) return list->visualItemRect(list->topLevelItem(row)).center();
    // x 10, and y 40 pixels below the viewport's middle. With the few rows these tests put in the
    // list, that point lies under the last row.
    return QPoint(10, list->viewport()->height() / 2 + 40);
}

// Sends enter and then move to the viewport, where item views receive drag events, so the list
// sets its highlight, selection and auto-scroll as it would for a real hover. Both move and copy
// are offered.
void dragOver(JoinListWidget* list, const QMimeData* data, QPoint at) {
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
}

void drop(JoinListWidget* list, const QMimeData* data, QPoint at) {
    // A drop is preceded by enter and move, so the list already holds the hover's highlight state
    // when the drop event arrives.
    dragOver(list, data, at);
    QDropEvent dropped(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &dropped);
}

void pointerMove(JoinListWidget* list, QPoint at) {
    // A hover with no button held. The global position is mapped from the same viewport point, so
    // both positions agree.
    QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
}

// Reads column 0's font, the column whose boldness the pair-highlight tests check.
bool isBold(JoinListWidget* list, int row) { return list->topLevelItem(row)->font(0).bold(); }

// Writes 32 frames per channel of 16-bit samples at 48000 Hz. The value is i*7 truncated to 16
// bits, written little-endian. For example, channels 2 gives 64 samples, or 128 bytes. Any channel
// count other than 1 makes a file that the Join lists refuse as not single-channel.
void writeMono(const QString& path, uint16_t channels = 1) {
    fixture::Bytes samples;
    for (int i = 0; i < 32 * channels; ++i) fixture::put_le(samples, static_cast<uint16_t>(i * 7), 2);
    fixture::write_file(path.toStdString(), fixture::wav(channels, 48000, 16, samples));
}

}  // namespace

class JoinListsTest : public QObject {
    Q_OBJECT
private slots:
    // from and to are list sides and row is the dragged row. selectedList and selectedRow give the
    // row expected to be selected afterwards, with -1 when the duplicate case selects nothing
    // checked.
    void rowMoves_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("onto");  // highlighted row of the target, -1 for the space below the rows
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<int>("selectedList");
        QTest::addColumn<int>("selectedRow");
        const QStringList leftRows{"A", "B", "C"};
        const QStringList rightRows{"X", "Y", "Z"};
        // C dropped on A goes in before A and stays selected at its new row 0.
        QTest::newRow("last onto first") << 0 << 2 << 0 << 0 << QStringList{"C", "A", "B"} << rightRows << 0 << 0;
        // A dropped on C goes in before C. Once A is taken out, C sits at index 1, so A lands at 1
        // and the list becomes B, A, C.
        QTest::newRow("first onto last") << 0 << 0 << 0 << 2 << QStringList{"B", "A", "C"} << rightRows << 0 << 1;
        // The space below the rows appends, so A goes to the end at row 2.
        QTest::newRow("first below the rows") << 0 << 0 << 0 << -1 << QStringList{"B", "C", "A"} << rightRows << 0 << 2;
        // Dropping a row on itself changes nothing, but it stays selected.
        QTest::newRow("onto itself") << 0 << 1 << 0 << 1 << leftRows << rightRows << 0 << 1;
        QTest::newRow("to the other list's end")
            << 0 << 0 << 1 << -1 << QStringList{"B", "C"} << QStringList{"X", "Y", "Z", "A"} << 1 << 3;
        // A moved across lists goes before the target row, so B becomes row 0 of the right list.
        QTest::newRow("to the other list's first row")
            << 0 << 1 << 1 << 0 << QStringList{"A", "C"} << QStringList{"B", "X", "Y", "Z"} << 1 << 0;
        QTest::newRow("right to left middle")
            << 1 << 2 << 0 << 1 << QStringList{"A", "Z", "B", "C"} << QStringList{"X", "Y"} << 0 << 1;
        // In this case the right list already holds key "/s/C", so moving C is refused and both
        // lists keep their rows.
        QTest::newRow("key already in the other list")
            << 0 << 2 << 1 << 1 << leftRows << QStringList{"X", "C", "Z"} << -1 << -1;
    }
    void rowMoves() {
        QFETCH(int, from);
        QFETCH(int, row);
        QFETCH(int, to);
        QFETCH(int, onto);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        QFETCH(int, selectedList);  // NOLINT(readability-identifier-naming): named through Qt's macro
        QFETCH(int, selectedRow);   // NOLINT(readability-identifier-naming): named through Qt's macro
        Harness h;
        fill(h.list(0), "s", {"A", "B", "C"});
        // The duplicate case is chosen by the data tag, not by a column, so it depends on that
        // row's name starting with "key already".
        const bool duplicate = QString(QTest::currentDataTag()).startsWith("key already");
        fill(h.list(1), "s", duplicate ? QStringList{"X", "C", "Z"} : QStringList{"X", "Y", "Z"});
        // The payload carries side, row and key, as the list's own drag would.
        std::unique_ptr<QMimeData> data(dragdata::joinRowData({from, row, h.list(from)->keyAt(row)}));
        drop(h.list(to), data.get(), pointOn(h.list(to), onto));

        QCOMPARE(texts(h.list(0)), left);
        QCOMPARE(texts(h.list(1)), right);
        // After any drop, including a refused one, the target shows no highlight and is not
        // auto-scrolling.
        QCOMPARE(h.list(to)->dropHighlightRow(), -1);
        QVERIFY(!h.list(to)->isAutoScrolling());
        if (selectedList >= 0) {
            JoinListWidget* list = h.list(selectedList);
            QCOMPARE(list->selectedRows(), QList<int>{selectedRow});
            // A moved row shows its file name as tooltip; keys travel with the rows.
            QCOMPARE(list->topLevelItem(selectedRow)->toolTip(0) == list->textAt(selectedRow) ||
                         list->topLevelItem(selectedRow)->toolTip(0) == list->keyAt(selectedRow),
                     true);
            // The key still reads "/s/" plus the row's text, so the key moved with its row rather
            // than staying at the old index.
            QCOMPARE(list->keyAt(selectedRow), "/s/" + list->textAt(selectedRow));
        }
    }

    void movedRowTooltipIsItsName() {
        Harness h;
        fill(h.list(0), "s", {"A", "B"});
        // A row drag of the left list's row 0, key "/s/A", which fill gave "/s/A" as its third
        // argument too.
        std::unique_ptr<QMimeData> data(dragdata::joinRowData({0, 0, "/s/A"}));
        drop(h.list(1), data.get(), pointOn(h.list(1), -1));
        // After the move into the other list, the tooltip is just the name "A".
        QCOMPARE(h.list(1)->topLevelItem(0)->toolTip(0), QString("A"));
    }

    void staleDragFindsItsRowByKey() {
        Harness h;
        fill(h.list(0), "s", {"A", "B", "C"});
        // The payload says row 2. Once row 0 is removed, C sits at row 1 and row 2 no longer
        // exists, so the move has to find C by its key.
        std::unique_ptr<QMimeData> data(dragdata::joinRowData({0, 2, "/s/C"}));
        h.list(0)->removeRow(0);  // the list changed while the drag was on its way
        drop(h.list(1), data.get(), pointOn(h.list(1), -1));
        QCOMPARE(texts(h.list(0)), QStringList({"B"}));
        QCOMPARE(texts(h.list(1)), QStringList({"C"}));
    }

    void dragOverHighlightsAndSelects() {
        Harness h;
        fill(h.list(1), "s", {"X", "Y", "Z"});
        // A payload standing for a drag out of the file list.
        std::unique_ptr<QMimeData> data(dragdata::fileListData());
        dragOver(h.list(1), data.get(), pointOn(h.list(1), 1));
        // Hovering row 1 highlights it, selects only that row and gives the list focus.
        QCOMPARE(h.list(1)->dropHighlightRow(), 1);
        QCOMPARE(h.list(1)->selectedRows(), QList<int>{1});
        QVERIFY(h.list(1)->hasFocus());
        // Another kind of drag is not ours.
        QMimeData text;
        text.setText("hello");
        QDragEnterEvent enter(pointOn(h.list(1), 2), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.list(1)->viewport(), &enter);
        // A plain-text drag is refused, and the highlight left by the earlier hover stays on row
        // 1.
        QVERIFY(!enter.isAccepted());
        QCOMPARE(h.list(1)->dropHighlightRow(), 1);
    }

    void filesFromTheFileListGoBeforeTheHighlightedRow() {
        QTemporaryDir dir;
        // Three mono files and one stereo file. The stereo file checks the channel rule at drop
        // time.
        for (const char* name : {"m1.wav", "m2.wav", "m3.wav"}) writeMono(dir.filePath(name));
        writeMono(dir.filePath("st.wav"), 2);
        Harness h;
        h.window.joinPage()->JoinDirBox()->setPath(dir.path());
        // All four .wav files are listed, the stereo one included; channel counts are only checked
        // when files go into a Join list.
        QCOMPARE(h.window.joinPage()->JoinFileBox()->count(), 4);
        fill(h.list(1), "s", {"X", "Y", "Z"});
        for (const char* name : {"m1.wav", "m3.wav", "st.wav"})
            h.window.joinPage()->JoinFileBox()->findItems(name, Qt::MatchExactly).first()->setSelected(true);
        std::unique_ptr<QMimeData> data(dragdata::fileListData());
        // Two pixels above the viewport's bottom edge, inside the lower scroll zone, so this hover
        // alone starts auto-scrolling.
        const QPoint bottom(10, h.list(1)->viewport()->height() - 2);
        dragOver(h.list(1), data.get(), bottom);
        QVERIFY(h.list(1)->isAutoScrolling());
        // Dropped on Y at row 1: the two mono files go in before Y in file-list order, and the
        // stereo file is refused and counted in one prompt.
        drop(h.list(1), data.get(), pointOn(h.list(1), 1));
        QCOMPARE(texts(h.list(1)), QStringList({"X", "m1.wav", "m3.wav", "Y", "Z"}));
        // Rows from the file list carry the full path both as key and as tooltip.
        QCOMPARE(h.list(1)->keyAt(1), dir.filePath("m1.wav"));
        QCOMPARE(h.list(1)->topLevelItem(1)->toolTip(0), dir.filePath("m1.wav"));
        QCOMPARE(h.list(1)->dropHighlightRow(), -1);
        QVERIFY(!h.list(1)->isAutoScrolling());
        QCOMPARE(
            h.prompts.texts(),
            QStringList{
                "1 file(s) were not added as they are not single-channel audio files and therefore cannot be joined."});
    }

    void addButtonUsesTheHighlightLeftByADrag() {
        QTemporaryDir dir;
        for (const char* name : {"m1.wav", "m2.wav"}) writeMono(dir.filePath(name));
        Harness h;
        h.window.joinPage()->JoinDirBox()->setPath(dir.path());
        fill(h.list(1), "s", {"X", "Y", "Z"});
        std::unique_ptr<QMimeData> data(dragdata::fileListData());
        // Leaves the highlight on Z at row 2 with no drop.
        dragOver(h.list(1), data.get(), pointOn(h.list(1), 2));  // the drag ends elsewhere
        h.window.joinPage()->JoinSelectButton_Click(0);
        h.window.joinPage()->JoinAddButton_Click(1);
        // After the select and add calls, both files go in before Z, the row the leftover
        // highlight marks.
        QCOMPARE(texts(h.list(1)), QStringList({"X", "Y", "m1.wav", "m2.wav", "Z"}));
        // Z moved from row 2 to row 4 because two rows went in ahead of it.
        QCOMPARE(h.list(1)->dropHighlightRow(), 4);  // still on Z
        h.window.joinPage()->MoveChannelUp(1);       // Up and Down clear it
        QCOMPARE(h.list(1)->dropHighlightRow(), -1);
    }

    void desktopDrops() {
        QTemporaryDir dir;
        writeMono(dir.filePath("mono.wav"));
        writeMono(dir.filePath("stereo.wav"), 2);
        Harness h;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dir.filePath("mono.wav")), QUrl::fromLocalFile(dir.filePath("stereo.wav"))});
        // Local-file URLs from outside: the mono file is appended and the stereo file is refused
        // with the same count prompt.
        drop(h.list(0), &data, pointOn(h.list(0), -1));
        QCOMPARE(texts(h.list(0)), QStringList({"mono.wav"}));
        QCOMPARE(h.list(0)->keyAt(0), dir.filePath("mono.wav"));
        // Unlike rows from the file list, a desktop-dropped row gets no tooltip.
        QVERIFY(h.list(0)->topLevelItem(0)->toolTip(0).isEmpty());
        QCOMPARE(
            h.prompts.texts(),
            QStringList{
                "1 file(s) were not added as they are not single-channel audio files and therefore cannot be joined."});
        QMimeData words;
        // Text that looks like a path, but not as a URL, is not taken as a file, so the list keeps
        // its single row.
        words.setText("/etc/passwd");
        drop(h.list(0), &words, pointOn(h.list(0), -1));
        QCOMPARE(h.list(0)->rowCount(), 1);
    }

    // A highlight left by an earlier drag places the Add buttons' rows, not those of a desktop drop.
    void desktopDropAppendsWhateverIsHighlighted() {
        QTemporaryDir dir;
        writeMono(dir.filePath("mono.wav"));
        Harness h;
        fill(h.list(1), "s", {"X", "Y", "Z"});
        std::unique_ptr<QMimeData> own(dragdata::fileListData());
        // Leaves the highlight on Y at row 1.
        dragOver(h.list(1), own.get(), pointOn(h.list(1), 1));  // that drag ends elsewhere
        QCOMPARE(h.list(1)->dropHighlightRow(), 1);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dir.filePath("mono.wav"))});
        // Dropped over X, yet the file is appended after Z: a desktop drop ignores both the point
        // and the leftover highlight, and raises no prompt.
        drop(h.list(1), &data, pointOn(h.list(1), 0));
        QCOMPARE(texts(h.list(1)), QStringList({"X", "Y", "Z", "mono.wav"}));
        QVERIFY(h.prompts.records.empty());
    }

    void pairHighlight() {
        Harness h;
        fill(h.list(0), "l", {"A", "B", "C"});
        fill(h.list(1), "r", {"X", "Y", "Z"});
        // Hovering row 1 of the right list bolds row 1 in both lists, the pair at that index.
        pointerMove(h.list(1), pointOn(h.list(1), 1));
        QVERIFY(isBold(h.list(0), 1) && isBold(h.list(1), 1));
        pointerMove(h.list(1), pointOn(h.list(1), 2));
        QVERIFY(isBold(h.list(0), 2) && isBold(h.list(1), 2));
        QVERIFY(!isBold(h.list(0), 1) && !isBold(h.list(1), 1));
        // Both lists report the bold pair's row through boldRow.
        QCOMPARE(h.list(0)->boldRow(), 2);
        QCOMPARE(h.list(1)->boldRow(), 2);
        // Off the rows: the pair turns normal and nothing else is bold.
        pointerMove(h.list(0), pointOn(h.list(0), -1));
        // Leaving the rows clears the earlier pair in both lists.
        for (int row = 0; row < 3; ++row) QVERIFY(!isBold(h.list(0), row) && !isBold(h.list(1), row));
    }

    // Left has four rows and right has two, so hovering left row 3 finds no partner: the earlier
    // pair clears and even the hovered row stays normal.
    void noPartnerRowLeavesNothingBold() {
        Harness h;
        fill(h.list(0), "l", {"A", "B", "C", "D"});
        fill(h.list(1), "r", {"X", "Y"});
        pointerMove(h.list(0), pointOn(h.list(0), 1));
        QVERIFY(isBold(h.list(0), 1));
        pointerMove(h.list(0), pointOn(h.list(0), 3));
        for (int row = 0; row < 4; ++row) QVERIFY(!isBold(h.list(0), row));
        QVERIFY(!isBold(h.list(1), 0) && !isBold(h.list(1), 1));
    }

    void oneEmptyListChangesNothing() {
        Harness h;
        fill(h.list(0), "l", {"A", "B"});
        // With the right list empty, hovering over row 0 neither bolds it nor starts scrolling.
        pointerMove(h.list(0), QPoint(10, 2));  // in the top scroll zone
        QVERIFY(!isBold(h.list(0), 0));
        QVERIFY(!h.list(0)->isAutoScrolling());
    }

    void autoScroll() {
        Harness h;
        QStringList names;
        // Names f000.wav to f199.wav, zero-padded to three digits (i=7 gives f007.wav). Two
        // hundred rows overflow the viewport, so the scroll bar has room to move.
        for (int i = 0; i < 200; ++i) names << QString("f%1.wav").arg(i, 3, 10, QChar('0'));
        fill(h.list(0), "l", names);
        JoinListWidget* list = h.list(0);
        // The list drives the page's first scroll timer, which fires every 200 ms.
        QCOMPARE(list->scrollTimer(), h.window.joinPage()->ScrollTimer()[0]);
        QCOMPARE(h.window.joinPage()->ScrollTimer()[0]->interval(), 200);
        // Height in pixels of the scroll zone at each edge of the viewport.
        const int depth = list->scrollZoneDepth();
        const int height = list->viewport()->height();
        std::unique_ptr<QMimeData> data(dragdata::fileListData());

        // y = height-1 is in the bottom zone, so the direction is +1. The scroll bar must then
        // reach at least 2 within three seconds.
        dragOver(list, data.get(), QPoint(10, height - 1));
        QVERIFY(list->isAutoScrolling());
        QCOMPARE(list->autoScrollDirection(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->value() >= 2, 3000);

        // The middle of the viewport is outside both zones, so scrolling stops.
        dragOver(list, data.get(), QPoint(10, height / 2));
        QVERIFY(!list->isAutoScrolling());

        // y = depth-1 is the last pixel of the top zone, so the direction is -1 and the bar must
        // drop below its current value.
        dragOver(list, data.get(), QPoint(10, depth - 1));
        QVERIFY(list->isAutoScrolling());
        QCOMPARE(list->autoScrollDirection(), -1);
        const int before = list->verticalScrollBar()->value();
        QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->value() < before, 3000);

        // The pointer on the tab's frame stops both timers.
        h.window.joinPage()->ScrollTimer()[1]->start();
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), actionFrame(h.window, 1)->mapToGlobal(QPoint(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(actionFrame(h.window, 1), &move);
        QVERIFY(!h.window.joinPage()->ScrollTimer()[0]->isActive() &&
                !h.window.joinPage()->ScrollTimer()[1]->isActive());
    }

    void multiSelectionOnlyWhileShiftOrCtrl() {
        Harness h;
        fill(h.list(0), "l", {"A", "B", "C"});
        JoinListWidget* list = h.list(0);
        // Single selection is the default, so a plain click replaces the selection.
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QTest::keyPress(list, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QTest::keyRelease(list, Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QTest::keyPress(list, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QTest::keyRelease(list, Qt::Key_Control, Qt::NoModifier);
        // A key press carrying both Ctrl and Shift leaves the list in single selection; only one
        // of the two alone gives extended selection.
        QTest::keyPress(list, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    }

    void upAndDown() {
        Harness h;
        fill(h.list(0), "l", {"A", "B", "C"});
        h.list(0)->selectOnly(0);
        // Up on the first row changes nothing and raises no prompt.
        h.window.joinPage()->MoveChannelUp(0);
        QCOMPARE(texts(h.list(0)), QStringList({"A", "B", "C"}));
        h.window.joinPage()->MoveChannelDown(0);
        QCOMPARE(texts(h.list(0)), QStringList({"B", "A", "C"}));
        QCOMPARE(h.list(0)->selectedRows(), QList<int>{1});
        // A row moved by Down gets its name as tooltip, like a dragged row.
        QCOMPARE(h.list(0)->topLevelItem(1)->toolTip(0), QString("A"));
        h.list(0)->selectOnly(2);
        // Down on the last row changes nothing.
        h.window.joinPage()->MoveChannelDown(0);
        QCOMPARE(texts(h.list(0)), QStringList({"B", "A", "C"}));
        QVERIFY(h.prompts.records.empty());

        h.list(1)->clearSelection();
        // Focus is moved away first, so the check below shows the error prompt puts focus back on
        // the list.
        control<QPushButton>(h.window, "ExecuteButton")->setFocus();
        h.window.joinPage()->MoveChannelUp(1);
        QCOMPARE(h.prompts.texts(), QStringList{"No File Selected."});
        QCOMPARE(h.prompts.records[0].title, QString("File Error"));
        // OK and Cancel, either of which just closes it.
        QCOMPARE(h.prompts.records[0].kind, PromptRecord::MessageOkCancel);
        QCOMPARE(h.prompts.records[0].icon, MessageIcon::Critical);
        QVERIFY(h.list(1)->hasFocus());
    }

    void removeAsksWithTheCount() {
        Harness h;
        fill(h.list(1), "r", {"A", "B", "C", "D"});
        // With nothing selected, the button only prompts and removes nothing.
        h.window.joinPage()->JoinRemoveButton_Click(1);
        QCOMPARE(h.prompts.texts(), QStringList{"No files selected."});
        // Holding Ctrl puts the list in extended selection, so three rows can stay selected
        // together.
        QTest::keyPress(h.list(1), Qt::Key_Control, Qt::ControlModifier);
        for (int row : {0, 2, 3}) h.list(1)->topLevelItem(row)->setSelected(true);
        // No first, then Yes: the first click keeps all four rows, and the second removes rows 0,
        // 2 and 3, leaving B.
        h.prompts.yesNoAnswers = {false, true};
        h.window.joinPage()->JoinRemoveButton_Click(1);
        QCOMPARE(h.prompts.records.back().text, QString("Remove 3 file(s) from the Files list?"));
        QCOMPARE(h.prompts.records.back().title, QString("Remove"));
        QCOMPARE(h.list(1)->rowCount(), 4);
        h.window.joinPage()->JoinRemoveButton_Click(1);
        QCOMPARE(texts(h.list(1)), QStringList({"B"}));
    }

    void swap() {
        Harness h;
        // With both lists empty there is nothing to swap.
        h.window.joinPage()->SwapButton_Click();
        QCOMPARE(h.prompts.texts(), QStringList{"No files are available for swapping."});
        fill(h.list(0), "l", {"X", "Y"});
        fill(h.list(1), "r", {"A", "B", "C"});
        // Two left rows against three right rows are refused with a Swap Error.
        h.window.joinPage()->SwapButton_Click();
        QCOMPARE(h.prompts.records.back().text,
                 QString("Cannot swap files.  The number of Left and Right channel files do not match."));
        QCOMPARE(h.prompts.records.back().title, QString("Swap Error"));
        fill(h.list(0), "l", {"Z"});
        // Now three rows each. No to the first question keeps the lists; Yes to the second swaps
        // them.
        h.prompts.yesNoAnswers = {false, true};
        h.window.joinPage()->SwapButton_Click();
        QCOMPARE(
            h.prompts.records.back().text,
            QString(
                "You are about to swap the listed Left and Right Channel files.\nAre you sure you wish to proceed?"));
        QCOMPARE(h.prompts.records.back().title, QString("Vantrel"));
        QVERIFY(h.prompts.records.back().icon == MessageIcon::None);
        QCOMPARE(texts(h.list(0)), QStringList({"X", "Y", "Z"}));
        h.window.joinPage()->SwapButton_Click();
        QCOMPARE(texts(h.list(0)), QStringList({"A", "B", "C"}));
        QCOMPARE(texts(h.list(1)), QStringList({"X", "Y", "Z"}));
        // Keys move with the rows, and a swapped row has an empty tooltip even though fill gave it
        // a path.
        QCOMPARE(h.list(0)->keyAt(0), QString("/r/A"));
        QVERIFY(h.list(0)->topLevelItem(0)->toolTip(0).isEmpty());
    }

    void matchRefusesTheMixedType() {
        Harness h;
        // Index 2, Wave and AIF/AIFF together, is refused before the match hook runs.
        h.window.joinPage()->JoinFileTypesBox()->setCurrentIndex(2);
        h.window.joinPage()->MatchButton_Click();
        QCOMPARE(h.prompts.texts(), QStringList{"Only Wave (.wav) OR AIF/AIFF files can be 'matched' at any one time "
                                                "in this version of Vantrel"});
        QCOMPARE(h.prompts.records[0].title, QString("File Type Error"));
        QCOMPARE(h.matched, 0);
        // Index 0, Wave only, passes the check, so the hook runs once.
        h.window.joinPage()->JoinFileTypesBox()->setCurrentIndex(0);
        h.window.joinPage()->MatchButton_Click();
        QCOMPARE(h.matched, 1);
    }
};

QTEST_MAIN(JoinListsTest)
#include "join_lists_test.moc"
