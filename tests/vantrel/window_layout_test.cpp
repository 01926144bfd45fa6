// What a person sees of the main window, the Match dialog and the overwrite prompt on a screen with
// room for them, at the default font and at one half as large again: every caption has the room its
// text needs and lies inside the window, the window opens at its starting size when that is room
// enough, the lists grow with the window, and below its minimum size nothing is cut off.
#include "batch/match_dialog.h"
#include "batch/overwrite_dialog.h"
#include "controls.h"
#include "layout_checks.h"
#include "main_window/main_window.h"
#include "offscreen_screen.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

class WindowLayoutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;

    static void fontScales() {
        QTest::addColumn<double>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("font 1.5 times larger") << 1.5;
    }

private slots:
    void initTestCase() { sandbox_ = std::make_unique<SettingsSandbox>(); }
    void init() { SettingsSandbox::clearStore(); }

    void mainWindowCaptionsHaveRoom_data() { fontScales(); }
    void mainWindowCaptionsHaveRoom() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        ScriptedPrompter prompts;
        const auto window = startedWindow();
        const QStringList problems = crampedOnEveryTab(*window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const QStringList rows = crampedRows(window->splitPage()->SplitSeparatorListBox());
        QVERIFY2(rows.isEmpty(), qPrintable(rows.join(u'\n')));
        // The starting size, or the least size that gives every control its room.
        const QSize start(window->twipsToPixelsX(16000), window->twipsToPixelsY(10500));
        QCOMPARE(window->size(), start.expandedTo(window->minimumSize()));
        if (scale == 1.0) QCOMPARE(window->size(), start);
        QVERIFY(prompts.records.empty());
    }

    // Below its minimum size the window stays at that size: Execute and Exit remain in it.
    void smallWindowCutsNothing_data() { fontScales(); }
    void smallWindowCutsNothing() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        ScriptedPrompter prompts;
        const auto window = startedWindow();
        window->resize(800, 500);
        settle();
        QVERIFY(window->width() >= window->minimumSizeHint().width());
        QVERIFY(window->height() >= window->minimumSizeHint().height());
        QVERIFY(window->minimumSize().width() > 800 || window->width() == 800);
        const QStringList problems = crampedOnEveryTab(*window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        for (QPushButton* button :
             {control<QPushButton>(*window, "ExecuteButton"), control<QPushButton>(*window, "ExitButton")}) {
            QVERIFY(button->isVisible());
            QVERIFY(window->rect().contains(QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size())));
        }
    }

    // A larger window gives its room to the lists.
    void listsGrowWithTheWindow() {
        ScriptedPrompter prompts;
        const auto window = startedWindow();
        struct Shown {
            int tab;
            QAbstractItemView* list;
            QSize before;
        };
        std::vector<Shown> lists = {
            {0, window->splitPage()->SelectedFiles(), {}},      {0, window->splitPage()->SplitFileBox(), {}},
            {0, window->splitPage()->SplitDirBox(), {}},        {1, window->joinPage()->JoinChannelFiles()[0], {}},
            {1, window->joinPage()->JoinChannelFiles()[1], {}}, {1, window->joinPage()->JoinFileBox(), {}},
            {2, window->atmosPage()->BWFADMFileList(), {}},     {2, window->atmosPage()->StandardFolderList(), {}}};
        for (Shown& shown : lists) {
            control<QTabWidget>(*window, "MainTab")->setCurrentIndex(shown.tab);
            settle();
            shown.before = shown.list->size();
        }
        const QSize before = window->size();
        window->resize(1600, 1000);
        settle();
        const int taller = window->height() - before.height();
        for (const Shown& shown : lists) {
            control<QTabWidget>(*window, "MainTab")->setCurrentIndex(shown.tab);
            settle();
            // Two lists share the height of a browser column; every list gets a fair part of it.
            QVERIFY2(shown.list->height() - shown.before.height() >= taller / 3,
                     qPrintable(QStringLiteral("%1 from %2 to %3 rows of pixels")
                                    .arg(shown.list->metaObject()->className())
                                    .arg(shown.before.height())
                                    .arg(shown.list->height())));
        }
        QVERIFY(window->splitPage()->SelectedFiles()->width() > lists[0].before.width());
        QVERIFY(window->joinPage()->JoinChannelFiles()[0]->width() > lists[3].before.width());
    }

    void matchDialogCaptionsHaveRoom_data() { fontScales(); }
    void matchDialogCaptionsHaveRoom() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        ScriptedPrompter prompts;
        MatchDialog dialog(MatchSource{}, nullptr);
        dialog.show();
        settle();
        const QStringList problems = crampedCaptions(&dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void overwritePromptCaptionsHaveRoom_data() { fontScales(); }
    void overwritePromptCaptionsHaveRoom() {
        QFETCH(double, scale);
        ScaledFont font(scale);
        OverwriteDialog prompt(QStringLiteral("One (or both) of the specified target channel files for "
                                              "/home/user/Audio/Session 12/Dialogue Take 4.wav already exists.\r\n\r\n"
                                              "Do you wish to overwrite the existing file(s)?"),
                               nullptr);
        prompt.show();
        settle();
        const QStringList problems = crampedCaptions(&prompt);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// A screen with room for the window at its starting size.
VANTREL_TEST_MAIN_ON_SCREEN(WindowLayoutTest, 1920, 1080, 1)
#include "window_layout_test.moc"
