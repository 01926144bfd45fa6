// Every fixed text the user reads on the main window and the dialogs, character for character:
// menus, buttons, labels, frames, option and list entries, column headers and tooltips.
#include "batch/about_box.h"
#include "batch/match_dialog.h"
#include "batch/results_window.h"
#include "controls.h"
#include "main_window/file_list_box.h"
#include "main_window/join_list_widget.h"
#include "main_window/main_window.h"
#include "main_window/selected_files_view.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using Getter = std::function<QString(MainWindow&)>;

// One row of the caption table: a name for the data row, a getter that reads the shown text from
// the shared main window, and the expected UTF-8 text, where an empty expected string stands for
// kTypes.
struct Caption {
    const char* control;
    // Each getter joins several texts with '|' so that one row can check a set of controls at
    // once; for example, the tab row reads three tab texts into "Split|Join|Atmos".
    Getter text;
    // Only a wholly empty string is replaced by kTypes; a value like "Folder|Enter a valid folder
    // name|" is compared as written, so its last field asks for an empty button text.
    const char* expected;
};

// Returns the combo entries in index order joined by '|'; an empty box gives an empty string,
// which would not match kTypes.
QString itemsOf(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items.join(u'|');
}

// Same as the combo version but for list widgets; the separators row expects three entries, so
// "A|B|C" comes from items 0, 1 and 2.
QString itemsOf(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items.join(u'|');
}

// Reads the header item's text for each column; the Selected Files view must have exactly three
// columns to give "Folder|File|Size".
QString headersOf(QTreeWidget* view) {
    QStringList headers;
    for (int i = 0; i < view->columnCount(); ++i) headers << view->headerItem()->text(i);
    return headers.join(u'|');
}

// The captions of the labels and frames of one page, whoever owns them.
QStringList frameAndLabelTexts(QWidget* page) {
    // findChildren searches recursively, so labels inside nested frames of the page are found too;
    // labels come first, then group box titles, and callers only test membership, so order does
    // not matter.
    QStringList texts;
    for (const QLabel* label : page->findChildren<QLabel*>()) texts << label->text();
    for (const QGroupBox* frame : page->findChildren<QGroupBox*>()) texts << frame->title();
    return texts;
}

// The file type entries as itemsOf returns them; both the Split and the Join file type rows leave
// expected empty and are compared with this.
const QString kTypes = QStringLiteral("Wave Files (*.wav)|AIF/AIFF Files (*.aif)|Wave and AIF/AIFF (*.wav; *.aif)");

// The table is a function-local static, built on first call and then reused, so the row index
// stored by the _data function refers to the same Caption when the test function runs.
const std::vector<Caption>& captions() {
    static const std::vector<Caption> kTable = {
        {"File menu", [](MainWindow& w) { return control<QMenu>(w, "mnuFileMain")->title(); }, "&File"},
        {"File > Exit", [](MainWindow& w) { return control<QAction>(w, "mnuFileExit")->text(); }, "E&xit"},
        {"Window menu", [](MainWindow& w) { return control<QMenu>(w, "mnuWindowMain")->title(); }, "&Window"},
        {"Window > Centre", [](MainWindow& w) { return control<QAction>(w, "mnuWindowCentre")->text(); }, "&Centre"},
        {"Help menu", [](MainWindow& w) { return control<QMenu>(w, "mnuHelpMain")->title(); }, "&Help"},
        {"Help > About", [](MainWindow& w) { return control<QAction>(w, "mnuHelpAbout")->text(); }, "&About"},
        {"tabs",
         [](MainWindow& w) {
             const auto* tabs = control<QTabWidget>(w, "MainTab");
             return tabs->tabText(0) + "|" + tabs->tabText(1) + "|" + tabs->tabText(2);
         },
         "Split|Join|Atmos"},
        {"tab frames",
         [](MainWindow& w) {
             // The three action frames are reached by index 0 to 2, the same indexes the page test
             // below passes to actionFrame.
             return actionFrame(w, 0)->title() + "|" + actionFrame(w, 1)->title() + "|" + actionFrame(w, 2)->title();
         },
         "Split|Join|Atmos"},
        {"Exit button", [](MainWindow& w) { return control<QPushButton>(w, "ExitButton")->text(); }, "E&xit"},
        // Split tab
        {"Split file types", [](MainWindow& w) { return itemsOf(w.splitPage()->SplitFileTypesBox()); }, ""},
        {"Split select buttons",
         [](MainWindow& w) {
             QStringList t;
             // The Split page exposes its select buttons as one sequence; six texts are expected,
             // the same All, None and Invert captions appearing twice.
             for (QPushButton* b : w.splitPage()->SplitSelectButton()) t << b->text();
             return t.join(u'|');
         },
         "&All|&None|In&vert|&All|&None|In&vert"},
        {"Split Add",
         [](MainWindow& w) {
             // Text and tooltip are joined in one row, so a wrong tooltip fails the same row as a
             // wrong caption.
             return w.splitPage()->SplitAddButton()->text() + "|" + w.splitPage()->SplitAddButton()->toolTip();
         },
         "&Add ->|Add to Selected Files List"},
        {"Split Remove",
         [](MainWindow& w) {
             return w.splitPage()->SplitRemoveButton()->text() + "|" + w.splitPage()->SplitRemoveButton()->toolTip();
         },
         "<- &Remove|Remove from Select Files List"},
        {"Selected Files columns", [](MainWindow& w) { return headersOf(w.splitPage()->SelectedFiles()); },
         "Folder|File|Size"},
        {"Swap check", [](MainWindow& w) { return w.splitPage()->SwapChannelCheck()->text(); },
         "Swap Left and Right Channels"},
        {"letter case options",
         [](MainWindow& w) {
             // Index 0 is expected to read Lower Case and index 1 Upper Case; swapping the option
             // order would fail here.
             return w.splitPage()->SplitFileChannelOption()[0]->text() + "|" +
                    w.splitPage()->SplitFileChannelOption()[1]->text();
         },
         "Lower Case|Upper Case"},
        {"separators", [](MainWindow& w) { return itemsOf(w.splitPage()->SplitSeparatorListBox()); },
         ". (Dot)|_ (Underscore)|- (Hyphen)"},
        {"Split destinations",
         [](MainWindow& w) {
             return w.splitPage()->SplitOutputDestOption()[0]->text() + "|" +
                    w.splitPage()->SplitOutputDestOption()[1]->text();
         },
         "Original Source Folder(s)|This Folder..."},
        {"Split target folder tips",
         [](MainWindow& w) {
             return w.splitPage()->SplitTargetFolderName()->toolTip() + "|" +
                    w.splitPage()->SplitTargetFolderButton()->toolTip();
         },
         "Enter a valid folder name|Browse for a specific target folder"},
        // Join tab
        {"Join file types", [](MainWindow& w) { return itemsOf(w.joinPage()->JoinFileTypesBox()); }, ""},
        {"Join select buttons",
         [](MainWindow& w) {
             QStringList t;
             // The Join page has a single set of select buttons, so only three texts are expected.
             for (QPushButton* b : w.joinPage()->JoinSelectButton()) t << b->text();
             return t.join(u'|');
         },
         "&All|&None|In&vert"},
        {"Join Add buttons",
         [](MainWindow& w) {
             return w.joinPage()->JoinAddButton()[0]->text() + "|" + w.joinPage()->JoinAddButton()[1]->text();
         },
         "Add &Left|Add &Right"},
        {"Match button", [](MainWindow& w) { return w.joinPage()->MatchButton()->text(); }, "&Match L/R"},
        {"Join list headers",
         [](MainWindow& w) {
             // Each join list contributes all of its headers; one header per list gives "Left
             // Channel Files|Right Channel Files", and any extra column would add a field and
             // fail.
             return headersOf(w.joinPage()->JoinChannelFiles()[0]) + "|" +
                    headersOf(w.joinPage()->JoinChannelFiles()[1]);
         },
         "Left Channel Files|Right Channel Files"},
        {"left list buttons",
         [](MainWindow& w) {
             // The left list's Down button is reached through its own accessor rather than an
             // array; the mnemonics differ between the two sides, so each side has its own row.
             return w.joinPage()->JoinRemoveButton()[0]->text() + "|" + w.joinPage()->UpButton()[0]->text() + "|" +
                    w.joinPage()->DownLeft()->text();
         },
         "Re&move|&Up|&Down"},
        {"right list buttons",
         [](MainWindow& w) {
             return w.joinPage()->JoinRemoveButton()[1]->text() + "|" + w.joinPage()->UpButton()[1]->text() + "|" +
                    w.joinPage()->DownRight()->text();
         },
         "Remo&ve|U&p|Do&wn"},
        {"Swap button", [](MainWindow& w) { return w.joinPage()->SwapButton()->text(); }, "<< S&wap >>"},
        {"timecode options",
         [](MainWindow& w) {
             return w.joinPage()->TimeCodeOption()[0]->text() + "|" + w.joinPage()->TimeCodeOption()[1]->text();
         },
         "Left Channel|Right Channel"},
        {"name options",
         [](MainWindow& w) {
             return w.joinPage()->ChannelNameOption()[0]->text() + "|" + w.joinPage()->ChannelNameOption()[1]->text() +
                    "|" + w.joinPage()->ChannelNameOption()[2]->text();
         },
         "Left Channel|Right Channel|Both (Left+Right)"},
        {"Join destinations",
         [](MainWindow& w) {
             // Three destinations are read; an option added or removed at index 0 to 2 changes the
             // joined string.
             return w.joinPage()->JoinOutputDestOption()[0]->text() + "|" +
                    w.joinPage()->JoinOutputDestOption()[1]->text() + "|" +
                    w.joinPage()->JoinOutputDestOption()[2]->text();
         },
         "Original Left Channel Source Folder(s)|Original Right Channel Source Folder(s)|This Folder..."},
        {"Join target folder tips",
         [](MainWindow& w) {
             return w.joinPage()->JoinTargetFolderName()->toolTip() + "|" +
                    w.joinPage()->JoinTargetFolderButton()->toolTip();
         },
         "Enter a valid folder name|Browse for a specific target folder"},
        // Atmos tab
        {"source frames",
         [](MainWindow& w) {
             return w.atmosPage()->BWFADMFrame()->title() + "|" + w.atmosPage()->StandardFrame()->title();
         },
         "BWF-ADM Wave File|Standard WAV File"},
        {"file list labels",
         [](MainWindow& w) { return w.atmosPage()->Label9()->text() + "|" + w.atmosPage()->Label10()->text(); },
         "WAV Files|WAV Files"},
        {"selected file labels",
         [](MainWindow& w) {
             return w.atmosPage()->BWFADMLabel()->text() + "|" + w.atmosPage()->StandardLabel()->text();
         },
         "Selected BWF-ADM Wave File|Selected Standard Wave File"},
        {"tether", [](MainWindow& w) { return w.atmosPage()->TetherCheck()->text(); }, "Tether Standard WAV Folder"},
        {"output checks",
         [](MainWindow& w) {
             return w.atmosPage()->UseForOutputCheck()[0]->text() + "|" + w.atmosPage()->UseForOutputCheck()[1]->text();
         },
         "Use as Output Folder|Use as Output Folder"},
        {"output frame", [](MainWindow& w) { return w.atmosPage()->Frame7()->title(); }, "Send Output to..."},
        {"output folder",
         [](MainWindow& w) {
             // The expected string ends in a separator, so the output folder button must show no
             // text while its tooltip is checked in the next row.
             return w.atmosPage()->Label11()->text() + "|" + w.atmosPage()->OutputFolderText()->toolTip() + "|" +
                    w.atmosPage()->OutputFolderButton()->text();
         },
         "Folder|Enter a valid folder name|"},
        {"output folder button tip", [](MainWindow& w) { return w.atmosPage()->OutputFolderButton()->toolTip(); },
         "Browse for a specific output folder, or create a new one"},
        {"output name",
         [](MainWindow& w) {
             return w.atmosPage()->Label12()->text() + "|" + w.atmosPage()->OutputSuffixLabel()->text();
         },
         "File Name|.wav"},
    };
    return kTable;
}

}  // namespace

// Builds one main window for the whole run and reads every fixed caption through the table, then
// builds the results window, the match dialog and the about box fresh in their own test functions.
class CaptionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;
    // Declared before window_, so it is destroyed after it unless cleanupTestCase resets both
    // first.
    std::unique_ptr<ScriptedPrompter> script_;
    std::unique_ptr<MainWindow> window_;

private slots:
    void initTestCase() {
        // The sandbox is created and its store cleared before the window exists, so Form_Load runs
        // against an emptied store.
        sandbox_ = std::make_unique<SettingsSandbox>();
        SettingsSandbox::clearStore();
        // Created before the window so that it is in place for the whole life of the window.
        script_ = std::make_unique<ScriptedPrompter>();
        window_ = std::make_unique<MainWindow>();
        // Set before Form_Load, so whatever Form_Load hands to the about hook does nothing during
        // these tests.
        window_->setAboutHook([](QWidget*) {});
        window_->Form_Load();
    }
    void cleanupTestCase() {
        // The window is dropped before the prompter; the sandbox is left to the member destructor
        // and outlives both.
        window_.reset();
        script_.reset();
    }

    void mainWindowCaptions_data() {
        // Rows carry an index rather than a Caption, since a data column needs a type known to the
        // meta-type system and an int is one.
        QTest::addColumn<int>("row");
        // Each row is named after the Caption's control text, so a failure reports, for example,
        // "Split Add" instead of a number.
        for (size_t i = 0; i < captions().size(); ++i) QTest::newRow(captions()[i].control) << static_cast<int>(i);
    }
    void mainWindowCaptions() {
        QFETCH(int, row);
        const Caption& caption = captions()[static_cast<size_t>(row)];
        const QString expected = QString::fromUtf8(caption.expected);
        // For the "Split file types" row expected is empty, so the combo items are compared with
        // kTypes.
        QCOMPARE(caption.text(*window_), expected.isEmpty() ? kTypes : expected);
    }

    // Labels and frames that the code does not keep by name.
    void pageLabelsAndFrames_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("texts");
        // Only containment is checked below, so these lists may omit captions the page also shows,
        // and order is free.
        QTest::newRow("Split") << 0
                               << QStringList{"Drive",
                                              "Folder",
                                              "Available Files",
                                              "File Type",
                                              "Select",
                                              "Selected Files",
                                              "Output Settings",
                                              "Add the following sequence to each file name (before file ext'n)",
                                              "L/R (Left/Right) Channel ID Format",
                                              "Separator",
                                              "Send Output to..."};
        QTest::newRow("Join") << 1
                              << QStringList{"Drive",
                                             "Folder",
                                             "Available Files",
                                             "File Type",
                                             "Select",
                                             "Output Settings",
                                             "Keep Timecode Information from...",
                                             "Use the name from the following as the Output File Name...",
                                             "Send Output to..."};
    }
    void pageLabelsAndFrames() {
        QFETCH(int, page);
        QFETCH(QStringList, texts);
        // The page index picks the action frame, and every label and group box below it is
        // collected.
        const QStringList shown = frameAndLabelTexts(actionFrame(*window_, static_cast<size_t>(page)));
        // Each expected text must appear among the collected ones; the message names the first
        // that is missing.
        for (const QString& text : texts)
            QVERIFY2(shown.contains(text), qPrintable(QStringLiteral("missing: \"%1\"").arg(text)));
    }

    void resultsWindowButtons() {
        // Built from a default Setup with no batch, only to read the fixed button captions.
        ResultsWindow results(ResultsWindow::Setup{}, nullptr);
        QCOMPARE(results.windowTitle(), QStringLiteral("Results"));
        QCOMPARE(control<QPushButton>(results, "CancelButton")->text(), QStringLiteral("C&ancel"));
        QCOMPARE(control<QPushButton>(results, "ExploreButton")->text(),
                 QStringLiteral("E&xplore Destination Folder(s)"));
        QCOMPARE(control<QPushButton>(results, "CopyButton")->text(), QStringLiteral("Cop&y to Clipboard"));
        QCOMPARE(control<QPushButton>(results, "CloseButton")->text(), QStringLiteral("&Close"));
    }

    void matchDialogTexts() {
        // Built from an empty MatchSource, so only the fixed texts are read, not any file lists.
        MatchDialog match(MatchSource{}, nullptr);
        QCOMPARE(match.windowTitle(), QStringLiteral("Match"));
        QCOMPARE(control<QPushButton>(match, "MatchButton")->text(), QStringLiteral("&Match"));
        QCOMPARE(control<QPushButton>(match, "AcceptButton")->text(), QStringLiteral("&Accept"));
        QCOMPARE(control<QPushButton>(match, "CancelButton")->text(), QStringLiteral("&Cancel"));
        const QString description = control<QLabel>(match, "DescriptionLabel")->text();
        // Only the opening of the description is fixed; anything after these three sentences is
        // not checked.
        QVERIFY(description.startsWith(QStringLiteral(
            "This feature of Vantrel will attempt to populate the Left and Right channel file lists on the main screen "
            "with matching pairs of mono audio files (WAV and AIF only) from the designated folder.  When joined, the "
            "files will result in a merged stereo file.")));
        const QStringList labels = frameAndLabelTexts(&match);
        for (const char* text : {"Selected Source Folder", "Left Channel Mono Files", "Right Channel Mono Files"})
            QVERIFY2(labels.contains(QString::fromLatin1(text)), text);
        // The first line edit found in the dialog is taken as the folder entry whose tooltip is
        // checked.
        const auto* folder = match.findChild<QLineEdit*>();
        QVERIFY(folder);
        QCOMPARE(folder->toolTip(), QStringLiteral("Enter a valid folder name"));
    }

    // The disclaimer: our own opening sentence around the given pieces, joined with nothing between them.
    void aboutDisclaimer() {
        // The global qualifier reaches the free function of the same name as this slot; the pieces
        // join with nothing between them, so the spaces inside them count, such as the two after
        // "NONINFRINGEMENT.".
        QCOMPARE(
            ::aboutDisclaimer(),
            QStringLiteral("THIS SOFTWARE IS PROVIDED AS IS, WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, ") +
                QStringLiteral(
                    "INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE, ") +
                QStringLiteral("ACCURACY OF ITS RESULTS AND NONINFRINGEMENT.  ") +
                QStringLiteral("IN NO EVENT SHALL THE COPYRIGHT HOLDERS OR ANYONE DISTRIBUTING THE ") +
                QStringLiteral(
                    "SOFTWARE BE LIABLE FOR ANY DAMAGES OR OTHER LIABILITY, WHETHER IN CONTRACT, TORT OR OTHERWISE, ") +
                QStringLiteral(
                    "ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OF OR OTHER DEALINGS IN THE SOFTWARE."));
        AboutBox box(nullptr);
        // The box must show exactly the string returned by the free function just checked.
        QCOMPARE(control<QLabel>(box, "Disclaimer")->text(), ::aboutDisclaimer());
        QCOMPARE(control<QLabel>(box, "ApplicationName")->text(), QStringLiteral("Vantrel"));
    }
};

// Builds the application object and runs every private slot, initTestCase first and
// cleanupTestCase last, each _data function feeding the slot of the same name.
QTEST_MAIN(CaptionsTest)
#include "captions_test.moc"
