// The main window's pages: every control the settings and tests name is found under that object
// name, once, inside the page that owns it.
#include "controls.h"
#include "main_window/main_window.h"
#include "scripted_prompter.h"
#include "settings_sandbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {
using Control = std::function<QObject*(const MainWindow&)>;
// Each row names one control: the object name it must carry, the index of its page as given to
// actionFrame, and a getter that reaches it through the page accessors.
struct Named {
    const char* name;
    std::size_t page;  // index into ActionFrame
    Control control;
};
}  // namespace

class WindowPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsSandbox> sandbox_;

private slots:
    // The sandbox must exist before MainWindow is built, so the window opens its settings store
    // inside the temporary folder.
    void initTestCase() { sandbox_ = std::make_unique<SettingsSandbox>(); }

    // The ScriptedPrompter registers itself as the prompter for its lifetime, so any prompt raised
    // while the window is built goes to its empty script instead of a real dialog.
    void controlsCarryTheirNamesInsideTheirPage() {
        ScriptedPrompter script;
        MainWindow w;
        // A name ending in a digit stands for one element of an array accessor; for example,
        // "SplitSelectButton3" is SplitSelectButton()[3].
        const std::vector<Named> controls = {
            {"SplitDriveBox", 0, [](const MainWindow& m) { return m.splitPage()->SplitDriveBox(); }},
            {"SplitDirBox", 0, [](const MainWindow& m) { return m.splitPage()->SplitDirBox(); }},
            {"SplitFileBox", 0, [](const MainWindow& m) { return m.splitPage()->SplitFileBox(); }},
            {"SplitFileTypesBox", 0, [](const MainWindow& m) { return m.splitPage()->SplitFileTypesBox(); }},
            {"SplitSelectButton3", 0, [](const MainWindow& m) { return m.splitPage()->SplitSelectButton()[3]; }},
            {"SelectedFiles", 0, [](const MainWindow& m) { return m.splitPage()->SelectedFiles(); }},
            {"SplitSeparatorListBox", 0, [](const MainWindow& m) { return m.splitPage()->SplitSeparatorListBox(); }},
            {"SplitOutputDestOption1", 0,
             [](const MainWindow& m) { return m.splitPage()->SplitOutputDestOption()[1]; }},
            {"SplitTargetFolderName", 0, [](const MainWindow& m) { return m.splitPage()->SplitTargetFolderName(); }},
            {"JoinDriveBox", 1, [](const MainWindow& m) { return m.joinPage()->JoinDriveBox(); }},
            {"JoinDirBox", 1, [](const MainWindow& m) { return m.joinPage()->JoinDirBox(); }},
            {"JoinFileBox", 1, [](const MainWindow& m) { return m.joinPage()->JoinFileBox(); }},
            {"JoinFileTypesBox", 1, [](const MainWindow& m) { return m.joinPage()->JoinFileTypesBox(); }},
            {"JoinChannelFiles1", 1, [](const MainWindow& m) { return m.joinPage()->JoinChannelFiles()[1]; }},
            {"ChannelNameOption2", 1, [](const MainWindow& m) { return m.joinPage()->ChannelNameOption()[2]; }},
            {"TimeCodeOption1", 1, [](const MainWindow& m) { return m.joinPage()->TimeCodeOption()[1]; }},
            {"JoinOutputDestOption2", 1, [](const MainWindow& m) { return m.joinPage()->JoinOutputDestOption()[2]; }},
            {"JoinTargetFolderName", 1, [](const MainWindow& m) { return m.joinPage()->JoinTargetFolderName(); }},
            {"BWFADMDriveList", 2, [](const MainWindow& m) { return m.atmosPage()->BWFADMDriveList(); }},
            {"BWFADMFolderList", 2, [](const MainWindow& m) { return m.atmosPage()->BWFADMFolderList(); }},
            {"BWFADMFileList", 2, [](const MainWindow& m) { return m.atmosPage()->BWFADMFileList(); }},
            {"StandardDriveList", 2, [](const MainWindow& m) { return m.atmosPage()->StandardDriveList(); }},
            {"StandardFolderList", 2, [](const MainWindow& m) { return m.atmosPage()->StandardFolderList(); }},
            {"StandardFileList", 2, [](const MainWindow& m) { return m.atmosPage()->StandardFileList(); }},
            {"TetherCheck", 2, [](const MainWindow& m) { return m.atmosPage()->TetherCheck(); }},
            {"UseForOutputCheck0", 2, [](const MainWindow& m) { return m.atmosPage()->UseForOutputCheck()[0]; }},
            {"UseForOutputCheck1", 2, [](const MainWindow& m) { return m.atmosPage()->UseForOutputCheck()[1]; }},
            {"OutputFolderText", 2, [](const MainWindow& m) { return m.atmosPage()->OutputFolderText(); }},
            {"OutputFileText", 2, [](const MainWindow& m) { return m.atmosPage()->OutputFileText(); }},
        };
        // Each control is checked three ways. The getter must return an object. A search of the
        // whole window by that name must find exactly that object, so no other child shares the
        // name. The control must lie under the frame of its page.
        for (const Named& c : controls) {
            QObject* control = c.control(w);
            QVERIFY2(control, c.name);
            const QList<QObject*> found = w.findChildren<QObject*>(QString::fromLatin1(c.name));
            QVERIFY2(found.size() == 1 && found.first() == control, c.name);
            QVERIFY2(actionFrame(w, c.page)->isAncestorOf(qobject_cast<QWidget*>(control)), c.name);
        }
        // The frames that actionFrame returns for indexes 0 to 2 must be the split, join and atmos
        // page objects themselves, compared as QGroupBox pointers.
        QCOMPARE(actionFrame(w, 0), static_cast<QGroupBox*>(w.splitPage()));
        QCOMPARE(actionFrame(w, 1), static_cast<QGroupBox*>(w.joinPage()));
        QCOMPARE(actionFrame(w, 2), static_cast<QGroupBox*>(w.atmosPage()));
    }
};

// QTEST_MAIN creates a full application, which the MainWindow widget needs.
QTEST_MAIN(WindowPagesTest)
#include "window_pages_test.moc"
