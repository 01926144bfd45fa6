// Start-up on an empty store, the settings round trip and stored values that cannot be used.
#include "controls.h"
#include "main_window/main_window.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

// A main window that has run its start-up, with the About box counted instead of shown.
struct StartedWindow {
    // Each StartedWindow owns its own MainWindow; it is destroyed with the struct.
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    // Filled by the About hook with the owner passed on each request.
    QList<QWidget*> aboutOwners;
    // The hook is installed before Form_Load, so an About request made during start-up is counted
    // instead of shown.
    StartedWindow() {
        window->setAboutHook([this](QWidget* owner) { aboutOwners << owner; });
        window->Form_Load();
    }
    // Closing the window is what writes the store; the tests read SettingsSandbox after calling
    // this.
    void exit() { window->close(); }
};

// Converts a pixel count along X into twips and rounds it to the nearest whole number, the text
// form the store holds; the round trip uses it to work out expected values, because the ratio
// depends on the screen.
QString twips(MainWindow& window, int pixels) { return QString::number(std::lround(window.pixelsToTwipsX(pixels))); }

// The keys are listed in QMap order ("PATHS" before "SETTINGS" before "WINDOW", then alphabetical
// within each), so the list compares directly with stored.keys(). That comparison fails on any
// extra or missing key, and there are 29 in all.
const QStringList kAllKeys = {"PATHS/JoinTargetFolderName",
                              "PATHS/LastBWFADMOutputFolder",
                              "PATHS/LastBWFADMPath",
                              "PATHS/LastJoinSourceFolder",
                              "PATHS/LastSplitSourceFolder",
                              "PATHS/LastStandardPath",
                              "PATHS/SplitTargetFolderName",
                              "SETTINGS/ActiveTab",
                              "SETTINGS/ChannelNameOption",
                              "SETTINGS/FileColWidth",
                              "SETTINGS/FolderColWidth",
                              "SETTINGS/JoinFileSpec",
                              "SETTINGS/JoinLeftFileNameWidth",
                              "SETTINGS/JoinOutputFolderOption",
                              "SETTINGS/LeftFileNameWidth",
                              "SETTINGS/RightFileNameWidth",
                              "SETTINGS/SizeColWidth",
                              "SETTINGS/SortKey",
                              "SETTINGS/SortOrder",
                              "SETTINGS/SplitFileChannelOption",
                              "SETTINGS/SplitFileSpec",
                              "SETTINGS/SplitOutputFolderOption",
                              "SETTINGS/SplitSeparator",
                              "SETTINGS/TetherCheck",
                              "SETTINGS/TimeCodeOption",
                              "SETTINGS/UseForOutputCheck0",
                              "SETTINGS/UseForOutputCheck1",
                              "WINDOW/Left",
                              "WINDOW/Top"};

}  // namespace

class SettingsStartupTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;

private slots:
    // One sandbox serves the whole run and is kept alive in sandbox_ until the test object is
    // destroyed.
    void initTestCase() { sandbox_ = std::make_unique<SettingsSandbox>(); }
    // Every test starts from an empty store unless it seeds keys itself.
    void init() { SettingsSandbox::clearStore(); }

    void startUpOnAnEmptyStore() {
        ScriptedPrompter script;
        StartedWindow started;
        MainWindow& w = *started.window;
        // On an empty store every folder list, target name and output folder starts at the working
        // folder.
        const QString here = QDir::currentPath();

        QCOMPARE(w.windowTitle(), QStringLiteral("Vantrel - Version 2.10"));
        QCOMPARE(w.pos(), QPoint(0, 0));
        QCOMPARE(control<QTabWidget>(w, "MainTab")->currentIndex(), 0);
        // Only the first of the three action frames, the one for the Split tab, is shown.
        QVERIFY(actionFrame(w, 0)->isVisible());
        QVERIFY(!actionFrame(w, 1)->isVisible());
        QVERIFY(!actionFrame(w, 2)->isVisible());
        QCOMPARE(control<QPushButton>(w, "ExecuteButton")->text(), QStringLiteral("Create &Split Files"));
        QCOMPARE(w.splitPage()->OutputFileExample()->text(),
                 QStringLiteral("Examples---- Left: wavefile.l.wav ---- Right: wavefile.r.wav"));
        // A single About request, with no owner, on a first start with nothing stored.
        QCOMPARE(started.aboutOwners, QList<QWidget*>{nullptr});

        // activeTab is one-based while the tab widget's index is zero-based; tab index 0 gives 1
        // here.
        QCOMPARE(w.activeTab(), 1);
        QVERIFY(!w.atmosPage()->UseForOutputCheck()[0]->isChecked());
        QVERIFY(!w.atmosPage()->UseForOutputCheck()[1]->isChecked());
        QVERIFY(!w.atmosPage()->TetherCheck()->isChecked());
        QCOMPARE(w.splitPage()->SplitFileTypesBox()->currentIndex(), 0);
        QCOMPARE(w.joinPage()->JoinFileTypesBox()->currentIndex(), 0);
        QCOMPARE(w.splitPage()->SplitSeparatorListBox()->currentRow(), 0);
        QCOMPARE(w.splitPage()->SplitFileBox()->pattern(), QStringLiteral("*.wav"));
        QCOMPARE(w.joinPage()->JoinFileBox()->pattern(), QStringLiteral("*.wav"));
        QCOMPARE(w.splitPage()->SplitDirBox()->path(), here);
        QCOMPARE(w.joinPage()->JoinDirBox()->path(), here);
        QCOMPARE(w.atmosPage()->BWFADMFolderList()->path(), here);
        QCOMPARE(w.atmosPage()->StandardFolderList()->path(), here);
        QCOMPARE(w.splitPage()->SplitTargetFolderName()->text(), here);
        QCOMPARE(w.joinPage()->JoinTargetFolderName()->text(), here);
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), here);
        QVERIFY(w.atmosPage()->BWFADMSelectedFileText()->text().isEmpty());
        QVERIFY(w.atmosPage()->StandardSelectedFileText()->text().isEmpty());
        QVERIFY(w.splitPage()->SplitOutputDestOption()[0]->isChecked());
        QVERIFY(w.joinPage()->JoinOutputDestOption()[0]->isChecked());
        QVERIFY(w.joinPage()->ChannelNameOption()[2]->isChecked());
        QVERIFY(w.joinPage()->TimeCodeOption()[0]->isChecked());
        QVERIFY(w.splitPage()->SplitFileChannelOption()[0]->isChecked());
        // The column widths have defaults in twips (3200, 2880, 1440 and 2450) and are shown
        // converted to pixels.
        QCOMPARE(w.splitPage()->SelectedFiles()->columnWidth(0), w.twipsToPixelsX(3200));
        QCOMPARE(w.splitPage()->SelectedFiles()->columnWidth(1), w.twipsToPixelsX(2880));
        QCOMPARE(w.splitPage()->SelectedFiles()->columnWidth(2), w.twipsToPixelsX(1440));
        QCOMPARE(w.joinPage()->JoinChannelFiles()[0]->columnWidth(0), w.twipsToPixelsX(2450));
        QCOMPARE(w.joinPage()->JoinChannelFiles()[1]->columnWidth(0), w.twipsToPixelsX(2450));
        QCOMPARE(w.splitPage()->SelectedFiles()->sortKey(), 0);
        QCOMPARE(w.splitPage()->SelectedFiles()->sortOrder(), 0);

        // The first exit writes every key, each with its default.
        started.exit();
        const auto stored = SettingsSandbox::storedValues();
        // After a save the store holds exactly the 29 listed keys, no more and no fewer.
        QCOMPARE(stored.keys(), kAllKeys);
        // Check boxes are stored as "0" or "1", choices as indices, widths as twips and folders as
        // full paths.
        const QMap<QString, QString> expected = {{"WINDOW/Top", "0"},
                                                 {"WINDOW/Left", "0"},
                                                 {"SETTINGS/ActiveTab", "1"},
                                                 {"SETTINGS/SplitFileSpec", "0"},
                                                 {"SETTINGS/JoinFileSpec", "0"},
                                                 {"SETTINGS/SplitSeparator", "0"},
                                                 {"SETTINGS/SplitOutputFolderOption", "0"},
                                                 {"SETTINGS/JoinOutputFolderOption", "0"},
                                                 {"SETTINGS/SplitFileChannelOption", "0"},
                                                 {"SETTINGS/ChannelNameOption", "2"},
                                                 {"SETTINGS/TimeCodeOption", "0"},
                                                 {"SETTINGS/FolderColWidth", "3200"},
                                                 {"SETTINGS/FileColWidth", "2880"},
                                                 {"SETTINGS/SizeColWidth", "1440"},
                                                 {"SETTINGS/SortKey", "0"},
                                                 {"SETTINGS/SortOrder", "0"},
                                                 {"SETTINGS/JoinLeftFileNameWidth", "2450"},
                                                 {"SETTINGS/LeftFileNameWidth", "2450"},
                                                 {"SETTINGS/RightFileNameWidth", "2450"},
                                                 {"SETTINGS/UseForOutputCheck0", "0"},
                                                 {"SETTINGS/UseForOutputCheck1", "0"},
                                                 {"SETTINGS/TetherCheck", "0"},
                                                 {"PATHS/LastSplitSourceFolder", here},
                                                 {"PATHS/LastJoinSourceFolder", here},
                                                 {"PATHS/LastBWFADMPath", here},
                                                 {"PATHS/LastStandardPath", here},
                                                 {"PATHS/LastBWFADMOutputFolder", here},
                                                 {"PATHS/SplitTargetFolderName", here},
                                                 {"PATHS/JoinTargetFolderName", here}};
        QCOMPARE(stored, expected);
        // Nothing in start-up or exit may show a message box on an empty store.
        QCOMPARE(script.records.size(), size_t(0));
    }

    void roundTripRestoresEveryControl() {
        ScriptedPrompter script;
        QDir work(sandbox_->workFolder());
        // The source and output folders must exist for setPath to take them; the two target names
        // below do not exist and are kept as text anyway.
        for (const char* name : {"split", "join", "adm", "out"}) work.mkpath(QString::fromLatin1(name));
        const QString splitFolder = work.filePath("split"), joinFolder = work.filePath("join");
        const QString admFolder = work.filePath("adm");
        // Older keys and the TEMPLATES section go at the first save.
        SettingsSandbox::seed("SETTINGS/RetiredOption", "1");
        // Neither seeded key is in kAllKeys, so the key comparison after the save proves both were
        // dropped.
        SettingsSandbox::seed("TEMPLATES/Template1", "x");

        // Computed from the live window, because the twip value of a pixel depends on the screen.
        QString folderWidth, fileWidth, sizeWidth, leftWidth, rightWidth, top, left;
        {
            StartedWindow started;
            MainWindow& w = *started.window;
            w.move(37, 53);
            // Tab index 2 is stored as ActiveTab "3", one higher.
            control<QTabWidget>(w, "MainTab")->setCurrentIndex(2);
            w.atmosPage()->UseForOutputCheck()[0]->setChecked(true);
            w.atmosPage()->TetherCheck()->setChecked(true);
            w.splitPage()->SplitFileTypesBox()->setCurrentIndex(2);
            w.joinPage()->JoinFileTypesBox()->setCurrentIndex(1);
            w.splitPage()->SplitSeparatorListBox()->setCurrentRow(2);
            QVERIFY(w.splitPage()->SplitDirBox()->setPath(splitFolder));
            QVERIFY(w.joinPage()->JoinDirBox()->setPath(joinFolder));
            QVERIFY(w.atmosPage()->BWFADMFolderList()->setPath(admFolder));
            QVERIFY(w.atmosPage()->StandardFolderList()->setPath(admFolder));
            w.atmosPage()->OutputFolderText()->setText(work.filePath("out"));
            // Names with a space or a comma must come back exactly as typed.
            w.splitPage()->SplitTargetFolderName()->setText(QStringLiteral("/no/such/split target"));
            w.joinPage()->JoinTargetFolderName()->setText(QStringLiteral("/no/such/join, target"));
            w.splitPage()->SplitOutputDestOption()[1]->setChecked(true);
            w.joinPage()->JoinOutputDestOption()[1]->setChecked(true);
            w.joinPage()->ChannelNameOption()[0]->setChecked(true);
            w.joinPage()->TimeCodeOption()[1]->setChecked(true);
            w.splitPage()->SplitFileChannelOption()[1]->setChecked(true);
            w.splitPage()->SelectedFiles()->setColumnWidth(0, 301);
            w.splitPage()->SelectedFiles()->setColumnWidth(1, 202);
            w.splitPage()->SelectedFiles()->setColumnWidth(2, 103);
            // Stored as SortKey "2" and SortOrder "1".
            w.splitPage()->SelectedFiles()->setSortState(2, 1);
            w.joinPage()->JoinChannelFiles()[0]->setColumnWidth(0, 150);
            w.joinPage()->JoinChannelFiles()[1]->setColumnWidth(0, 170);
            // Top is converted along Y and Left along X, each rounded like the twips helper.
            top = QString::number(std::lround(w.pixelsToTwipsY(w.pos().y())));
            left = twips(w, w.pos().x());
            // Commas separate the assignments, each running in turn.
            folderWidth = twips(w, 301), fileWidth = twips(w, 202), sizeWidth = twips(w, 103);
            leftWidth = twips(w, 150), rightWidth = twips(w, 170);
            // The window saves here; the StartedWindow is destroyed at the end of the block,
            // before a second window reads the store.
            started.exit();
        }
        const auto stored = SettingsSandbox::storedValues();
        QCOMPARE(stored.keys(), kAllKeys);
        QCOMPARE(stored["WINDOW/Top"], top);
        QCOMPARE(stored["WINDOW/Left"], left);
        QCOMPARE(stored["SETTINGS/ActiveTab"], QStringLiteral("3"));
        QCOMPARE(stored["SETTINGS/SplitFileSpec"], QStringLiteral("2"));
        QCOMPARE(stored["SETTINGS/JoinFileSpec"], QStringLiteral("1"));
        QCOMPARE(stored["SETTINGS/SplitSeparator"], QStringLiteral("2"));
        QCOMPARE(stored["SETTINGS/SplitOutputFolderOption"], QStringLiteral("1"));
        QCOMPARE(stored["SETTINGS/JoinOutputFolderOption"], QStringLiteral("1"));
        QCOMPARE(stored["SETTINGS/ChannelNameOption"], QStringLiteral("0"));
        QCOMPARE(stored["SETTINGS/TimeCodeOption"], QStringLiteral("1"));
        QCOMPARE(stored["SETTINGS/SplitFileChannelOption"], QStringLiteral("1"));
        QCOMPARE(stored["SETTINGS/FolderColWidth"], folderWidth);
        QCOMPARE(stored["SETTINGS/FileColWidth"], fileWidth);
        QCOMPARE(stored["SETTINGS/SizeColWidth"], sizeWidth);
        QCOMPARE(stored["SETTINGS/SortKey"], QStringLiteral("2"));
        QCOMPARE(stored["SETTINGS/SortOrder"], QStringLiteral("1"));
        QCOMPARE(stored["SETTINGS/JoinLeftFileNameWidth"], leftWidth);
        // JoinLeftFileNameWidth and LeftFileNameWidth both come from the width of the first
        // channel list.
        QCOMPARE(stored["SETTINGS/LeftFileNameWidth"], leftWidth);
        QCOMPARE(stored["SETTINGS/RightFileNameWidth"], rightWidth);
        QCOMPARE(stored["SETTINGS/UseForOutputCheck0"], QStringLiteral("1"));
        QCOMPARE(stored["SETTINGS/UseForOutputCheck1"], QStringLiteral("0"));
        QCOMPARE(stored["SETTINGS/TetherCheck"], QStringLiteral("1"));
        QCOMPARE(stored["PATHS/LastSplitSourceFolder"], splitFolder);
        QCOMPARE(stored["PATHS/LastJoinSourceFolder"], joinFolder);
        QCOMPARE(stored["PATHS/LastBWFADMPath"], admFolder);
        QCOMPARE(stored["PATHS/LastStandardPath"], admFolder);
        QCOMPARE(stored["PATHS/LastBWFADMOutputFolder"], work.filePath("out"));
        QCOMPARE(stored["PATHS/SplitTargetFolderName"], QStringLiteral("/no/such/split target"));
        QCOMPARE(stored["PATHS/JoinTargetFolderName"], QStringLiteral("/no/such/join, target"));

        // A new window reads the store written above.
        StartedWindow again;
        MainWindow& w = *again.window;
        // Going through rounded twips still brings the window back to the exact pixel position.
        QCOMPARE(w.pos(), QPoint(37, 53));
        QCOMPARE(w.activeTab(), 3);
        QCOMPARE(control<QTabWidget>(w, "MainTab")->currentIndex(), 0);  // always opens on Split
        QCOMPARE(control<QPushButton>(w, "ExecuteButton")->text(), QStringLiteral("Create &Split Files"));
        QVERIFY(w.atmosPage()->UseForOutputCheck()[0]->isChecked());
        QVERIFY(!w.atmosPage()->UseForOutputCheck()[1]->isChecked());
        QVERIFY(w.atmosPage()->TetherCheck()->isChecked());
        QCOMPARE(w.splitPage()->SplitFileTypesBox()->currentIndex(), 2);
        // File type index 2 gives the pattern for all three extensions, and index 1 gives the AIFF
        // pair.
        QCOMPARE(w.splitPage()->SplitFileBox()->pattern(), QStringLiteral("*.wav;*.aif;*.aiff"));
        QCOMPARE(w.joinPage()->JoinFileTypesBox()->currentIndex(), 1);
        QCOMPARE(w.joinPage()->JoinFileBox()->pattern(), QStringLiteral("*.aif;*.aiff"));
        QCOMPARE(w.splitPage()->SplitSeparatorListBox()->currentRow(), 2);
        // Separator row 2 together with channel option 1 makes the example read "-L" and "-R".
        QCOMPARE(w.splitPage()->OutputFileExample()->text(),
                 QStringLiteral("Examples---- Left: wavefile-L.wav ---- Right: wavefile-R.wav"));
        QCOMPARE(w.splitPage()->SplitDirBox()->path(), splitFolder);
        QCOMPARE(w.joinPage()->JoinDirBox()->path(), joinFolder);
        // Every drive box is expected to show the mount point that holds splitFolder, worked out
        // from the box's own list of volumes; all the work folders share one parent.
        for (DriveListBox* drives : {w.splitPage()->SplitDriveBox(), w.joinPage()->JoinDriveBox(),
                                     w.atmosPage()->BWFADMDriveList(), w.atmosPage()->StandardDriveList()}) {
            QStringList volumes;
            for (int i = 0; i < drives->count(); ++i) volumes << drives->itemText(i);
            QCOMPARE(drives->drive(), DriveListBox::mountPointOf(splitFolder, volumes));
        }
        QCOMPARE(w.atmosPage()->BWFADMFolderList()->path(), admFolder);
        QCOMPARE(w.atmosPage()->StandardFolderList()->path(), admFolder);
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), work.filePath("out"));
        QCOMPARE(w.splitPage()->SplitTargetFolderName()->text(), QStringLiteral("/no/such/split target"));
        QCOMPARE(w.joinPage()->JoinTargetFolderName()->text(), QStringLiteral("/no/such/join, target"));
        QVERIFY(w.splitPage()->SplitOutputDestOption()[1]->isChecked());
        QVERIFY(w.joinPage()->JoinOutputDestOption()[1]->isChecked());
        QVERIFY(w.joinPage()->ChannelNameOption()[0]->isChecked());
        QVERIFY(w.joinPage()->TimeCodeOption()[1]->isChecked());
        QVERIFY(w.splitPage()->SplitFileChannelOption()[1]->isChecked());
        QCOMPARE(w.splitPage()->SelectedFiles()->columnWidth(0), 301);
        QCOMPARE(w.splitPage()->SelectedFiles()->columnWidth(1), 202);
        QCOMPARE(w.splitPage()->SelectedFiles()->columnWidth(2), 103);
        QCOMPARE(w.splitPage()->SelectedFiles()->sortKey(), 2);
        QCOMPARE(w.splitPage()->SelectedFiles()->sortOrder(), 1);
        QCOMPARE(w.joinPage()->JoinChannelFiles()[0]->columnWidth(0), 150);
        QCOMPARE(w.joinPage()->JoinChannelFiles()[1]->columnWidth(0), 170);
        again.exit();
        // An unchanged window saves what it restored, to the digit (it opened on the Split tab).
        auto expected = stored;
        // Only ActiveTab changes, because the second window opened on index 0 and saves "1".
        expected["SETTINGS/ActiveTab"] = QStringLiteral("1");
        QCOMPARE(SettingsSandbox::storedValues(), expected);
        QCOMPARE(script.records.size(), size_t(0));
    }

    // Each row seeds one key with a raw value, then checks what the next save writes for it: the
    // default when the value cannot be used, or the value itself when it can.
    void badStoredValueGivesTheDefault_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("saved");
        QTest::newRow("top not a number") << "WINDOW/Top"
                                          << "abc"
                                          << "0";
        QTest::newRow("top infinite") << "WINDOW/Top"
                                      << "1e999"
                                      << "0";
        QTest::newRow("left far away") << "WINDOW/Left"
                                       << "1e30"
                                       << "0";
        // Blanks around a number are accepted, so " 150 " saves as "150".
        QTest::newRow("left with blanks") << "WINDOW/Left"
                                          << " 150 "
                                          << "150";
        QTest::newRow("split type too high") << "SETTINGS/SplitFileSpec"
                                             << "5"
                                             << "0";
        QTest::newRow("split type negative") << "SETTINGS/SplitFileSpec"
                                             << "-1"
                                             << "0";
        // "1.0" is read as the number 1, which is in range.
        QTest::newRow("split type as fraction") << "SETTINGS/SplitFileSpec"
                                                << "1.0"
                                                << "1";
        QTest::newRow("join type word") << "SETTINGS/JoinFileSpec"
                                        << "wave"
                                        << "0";
        // -1 is a stored choice for the separator ("none") and is kept, while -2 falls back to 0.
        QTest::newRow("separator below none") << "SETTINGS/SplitSeparator"
                                              << "-2"
                                              << "0";
        QTest::newRow("separator none") << "SETTINGS/SplitSeparator"
                                        << "-1"
                                        << "-1";
        QTest::newRow("split destination") << "SETTINGS/SplitOutputFolderOption"
                                           << "2"
                                           << "0";
        QTest::newRow("join destination") << "SETTINGS/JoinOutputFolderOption"
                                          << "9"
                                          << "0";
        // This option's default is 2, so both a value out of range and an empty value give "2".
        QTest::newRow("channel name") << "SETTINGS/ChannelNameOption"
                                      << "7"
                                      << "2";
        QTest::newRow("channel name empty") << "SETTINGS/ChannelNameOption"
                                            << ""
                                            << "2";
        QTest::newRow("timecode high") << "SETTINGS/TimeCodeOption"
                                       << "5"
                                       << "0";
        QTest::newRow("timecode negative") << "SETTINGS/TimeCodeOption"
                                           << "-1"
                                           << "0";
        QTest::newRow("timecode word") << "SETTINGS/TimeCodeOption"
                                       << "right"
                                       << "0";
        QTest::newRow("channel letters") << "SETTINGS/SplitFileChannelOption"
                                         << "2"
                                         << "0";
        // Width defaults come back in twips: 3200, 2880, 1440 and 2450.
        QTest::newRow("folder width negative") << "SETTINGS/FolderColWidth"
                                               << "-5"
                                               << "3200";
        QTest::newRow("file width word") << "SETTINGS/FileColWidth"
                                         << "wide"
                                         << "2880";
        QTest::newRow("size width huge") << "SETTINGS/SizeColWidth"
                                         << "1e300"
                                         << "1440";
        QTest::newRow("sort column") << "SETTINGS/SortKey"
                                     << "3"
                                     << "0";
        QTest::newRow("sort order") << "SETTINGS/SortOrder"
                                    << "2"
                                    << "0";
        QTest::newRow("left name width") << "SETTINGS/LeftFileNameWidth"
                                         << "nan"
                                         << "2450";
        QTest::newRow("right name width") << "SETTINGS/RightFileNameWidth"
                                          << "-1"
                                          << "2450";
        QTest::newRow("output check") << "SETTINGS/UseForOutputCheck0"
                                      << "2"
                                      << "0";
        QTest::newRow("output check word") << "SETTINGS/UseForOutputCheck1"
                                           << "yes"
                                           << "0";
        QTest::newRow("tether") << "SETTINGS/TetherCheck"
                                << "-1"
                                << "0";
    }
    // Seed one key, start, exit, then read back what the save wrote for it.
    void badStoredValueGivesTheDefault() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        ScriptedPrompter script;
        // The seed comes before the window, because the values are read during Form_Load.
        SettingsSandbox::seed(key, stored);
        StartedWindow started;
        started.exit();
        QCOMPARE(SettingsSandbox::storedValues().value(key), saved);
        QCOMPARE(script.records.size(), size_t(0));
    }

    void badStoredTabIsTheFirst() {
        // Each pass overwrites the same key. "0", "4" and "two" fall back to tab 1, while "2.6" is
        // read as 3, so fractions are rounded rather than refused.
        for (const char* stored : {"0", "4", "two", "2.6"}) {
            SettingsSandbox::seed("SETTINGS/ActiveTab", QString::fromLatin1(stored));
            StartedWindow started;
            QCOMPARE(started.window->activeTab(), QString::fromLatin1(stored) == "2.6" ? 3 : 1);
            // Whatever was stored, the tab widget opens on index 0.
            QCOMPARE(control<QTabWidget>(*started.window, "MainTab")->currentIndex(), 0);
        }
    }

    void unreadableStoreGivesDefaultsAndIsRewritten() {
        ScriptedPrompter script;
        // The store's folder may not exist after clearStore, and the file cannot be opened for
        // writing without it.
        QDir().mkpath(QFileInfo(SettingsSandbox::storeFile()).path());
        QFile store(SettingsSandbox::storeFile());
        QVERIFY(store.open(QIODevice::WriteOnly));
        // The explicit length of 24 is needed because the bytes start with a zero; without it the
        // QByteArray would stop at that zero and write nothing.
        store.write(QByteArray("\x00\xff[SETTINGS\nActiveTab=\x01\x02\n[[[\n=\n\xfe\xfd", 24));
        store.close();
        StartedWindow started;
        QCOMPARE(started.window->activeTab(), 1);
        QVERIFY(started.window->joinPage()->ChannelNameOption()[2]->isChecked());
        started.exit();
        const auto stored = SettingsSandbox::storedValues();
        // After exit every known key is present again, each rewritten from its default.
        for (const QString& key : kAllKeys) QVERIFY2(stored.contains(key), qPrintable(key));
        QCOMPARE(stored.value("SETTINGS/ChannelNameOption"), QStringLiteral("2"));
        QCOMPARE(script.records.size(), size_t(0));
    }

    void unusableFoldersLeaveTheListsWhereTheyWere() {
        const QString here = QDir::currentPath();
        // A blank path and a folder that does not exist are refused, and the lists stay at the
        // working folder.
        SettingsSandbox::seed("PATHS/LastSplitSourceFolder", "   ");
        SettingsSandbox::seed("PATHS/LastJoinSourceFolder", "/no/such/folder");
        SettingsSandbox::seed("PATHS/LastBWFADMPath", "/no/such/adm");
        // An output folder stored as empty is kept empty, unlike a key that is missing, which
        // gives the working folder.
        SettingsSandbox::seed("PATHS/LastBWFADMOutputFolder", "");
        StartedWindow started;
        MainWindow& w = *started.window;
        QCOMPARE(w.splitPage()->SplitDirBox()->path(), here);
        QCOMPARE(w.joinPage()->JoinDirBox()->path(), here);
        QCOMPARE(w.atmosPage()->BWFADMFolderList()->path(), here);
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), QString());
    }

    void storedAtmosBoxesRunTheirCascade() {
        // Both output boxes and the tether stored set: the load runs each box's handler in turn,
        // the tether moves the standard folder onto the BWF-ADM one, and the stored folders and
        // output text are placed after that.
        ScriptedPrompter script;
        QDir work(sandbox_->workFolder());
        QVERIFY(work.mkpath("adm") && work.mkpath("std") && work.mkpath("out"));
        // All three boxes are stored as set, but the cascade lets only the first output box and
        // the tether stay checked.
        SettingsSandbox::seed("SETTINGS/UseForOutputCheck0", "1");
        SettingsSandbox::seed("SETTINGS/UseForOutputCheck1", "1");
        SettingsSandbox::seed("SETTINGS/TetherCheck", "1");
        SettingsSandbox::seed("PATHS/LastBWFADMPath", work.filePath("adm"));
        SettingsSandbox::seed("PATHS/LastStandardPath", work.filePath("std"));
        SettingsSandbox::seed("PATHS/LastBWFADMOutputFolder", work.filePath("out"));
        StartedWindow started;
        MainWindow& w = *started.window;
        QVERIFY(w.atmosPage()->UseForOutputCheck()[0]->isChecked());
        // With the first output box checked, the second ends unchecked and disabled even though
        // "1" was stored.
        QVERIFY(!w.atmosPage()->UseForOutputCheck()[1]->isChecked());
        QVERIFY(w.atmosPage()->TetherCheck()->isChecked());
        QVERIFY(!w.atmosPage()->UseForOutputCheck()[1]->isEnabled());
        // The tether disables the standard folder and drive lists, but its file list stays
        // enabled.
        QVERIFY(!w.atmosPage()->StandardFolderList()->isEnabled());
        QVERIFY(!w.atmosPage()->StandardDriveList()->isEnabled());
        QVERIFY(w.atmosPage()->StandardFileList()->isEnabled());
        // The output folder button is hidden in this state.
        QVERIFY(w.atmosPage()->OutputFolderButton()->isHidden());
        QCOMPARE(w.atmosPage()->BWFADMFolderList()->path(), work.filePath("adm"));
        // The standard folder still shows its own stored path, because the stored folders are
        // placed after the tether has moved it.
        QCOMPARE(w.atmosPage()->StandardFolderList()->path(), work.filePath("std"));
        QCOMPARE(w.atmosPage()->OutputFolderText()->text(), work.filePath("out"));
        QCOMPARE(script.records.size(), size_t(0));
        started.exit();
        const auto stored = SettingsSandbox::storedValues();
        QCOMPARE(stored.value("SETTINGS/UseForOutputCheck0"), QStringLiteral("1"));
        // The save records the cascade's result, not the seeded "1".
        QCOMPARE(stored.value("SETTINGS/UseForOutputCheck1"), QStringLiteral("0"));
        QCOMPARE(stored.value("PATHS/LastBWFADMOutputFolder"), work.filePath("out"));
    }
};

QTEST_MAIN(SettingsStartupTest)
#include "settings_startup_test.moc"
