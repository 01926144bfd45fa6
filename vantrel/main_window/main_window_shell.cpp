// Start-up, tab switching, the menus and closing of the main window.
#include "main_window/main_window.h"

#include "common/shared_state.h"
#include "main_window/file_browser.h"
#include "main_window/window_placement.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <cstddef>
#include <utility>

namespace {

// The busy pointer for the lifetime of the object.
class BusyPointer {
public:
    // Creating one pushes the wait cursor onto Qt's override stack, and the destructor pops it, so
    // every way out of the scope restores the pointer; copying is deleted so each push is popped
    // once.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

QString patternAt(const QComboBox* types) { return vantrel::filePatternAt(types->currentIndex()); }

}  // namespace

// The busy scope closes before show(), so the normal pointer is back before the About box opens.
void MainWindow::Form_Load() {
    SetCaptionAndTabs();
    {
        BusyPointer busy;
        // Lets the wait cursor appear before the slow work starts.
        QApplication::processEvents();
        // 16000 x 10500 twips, or the screen's room when that is less.
        fitToScreen(true);
        // The starting size is applied before the settings load, so nothing the load sets is
        // replaced by it.
        LoadSettings();
        // A monitor removed since the last run must not leave the window where nobody sees it.
        keepTitleBarReachable(*this);
        // Sets the tab back to index 0 after the load, so the window opens on Split whatever tab
        // the settings hold.
        SetCaptionAndTabs();
        split_->SplitFileBox()->setPattern(patternAt(split_->SplitFileTypesBox()));
        join_->JoinFileBox()->setPattern(patternAt(join_->JoinFileTypesBox()));
        // A blank or whitespace-only folder falls back to the process's current directory.
        if (LastSplitSourceFolder.trimmed().isEmpty()) LastSplitSourceFolder = QDir::currentPath();
        if (LastJoinSourceFolder.trimmed().isEmpty()) LastJoinSourceFolder = QDir::currentPath();
        QApplication::processEvents();

        split_->browser().place(LastSplitSourceFolder);
        join_->browser().place(LastJoinSourceFolder);
        atmos_->BWFADMFileList()->setPattern(vantrel::FilePatterns[0]);
        atmos_->StandardFileList()->setPattern(vantrel::FilePatterns[0]);
        atmos_->admBrowser().place(LastBWFADMPath);
        atmos_->standardBrowser().place(LastStandardPath);
        // The browsers are placed with any stored path, but a file list only takes a path that is
        // an existing folder.
        if (QFileInfo(LastBWFADMPath).isDir()) atmos_->BWFADMFileList()->setPath(LastBWFADMPath);
        if (QFileInfo(LastStandardPath).isDir()) atmos_->StandardFileList()->setPath(LastStandardPath);
        atmos_->OutputFolderText()->setText(LastBWFADMOutputFolder);
        // Clearing both the selection and the current row leaves no Atmos file picked at start,
        // matching the cleared selection texts.
        atmos_->BWFADMFileList()->clearSelection();
        atmos_->BWFADMFileList()->setCurrentRow(-1);
        atmos_->StandardFileList()->clearSelection();
        atmos_->StandardFileList()->setCurrentRow(-1);
        atmos_->BWFADMSelectedFileText()->clear();
        atmos_->StandardSelectedFileText()->clear();
        QApplication::processEvents();

        // Needed explicitly because setting index 0 when it is already 0 raises no currentChanged,
        // so MainTab_Click would not run.
        ShowSelectedTab();
        split_->SetExample();
    }
    show();
    QApplication::processEvents();
    // A null owner leaves the About box without a parent window.
    if (showAbout_) showAbout_(nullptr);
}

void MainWindow::Form_Unload() {
    // closeEvent calls this on every close, so the flag makes the settings save only once.
    if (unloaded_) return;
    unloaded_ = true;
    SaveSettings();
}

void MainWindow::SetCaptionAndTabs() {
    setWindowTitle(tr("%1 - Version %2.%3%4")
                       .arg(vantrel::kApplicationTitle)
                       .arg(VANTREL_VERSION_MAJOR)
                       .arg(VANTREL_VERSION_MINOR)
                       .arg(VANTREL_VERSION_PATCH));
    // Raises currentChanged only when the index actually changes.
    MainTab->setCurrentIndex(0);
}

void MainWindow::ShowSelectedTab() {
    // One-based like the stored tab number: Qt index 0 gives 1 (Split); no tabs gives 0.
    const int selected = MainTab->currentIndex() + 1;
    // Each frame fills its tab's page area; the page's layout places it.
    for (std::size_t i = 0; i < ActionFrame.size() && std::cmp_less(i, MainTab->count()); ++i) {
        ActionFrame[i]->setVisible(std::cmp_equal(i + 1, selected));
        QApplication::processEvents();
    }
    switch (selected) {
        case 1:
            ExecuteButton->setText(tr("Create &Split Files"));
            break;
        case 2:
            ExecuteButton->setText(tr("Create &Joined Files"));
            break;
        case 3:
            ExecuteButton->setText(tr("Create &BWF ADM File"));
            break;
        // With no current tab (selected 0), the Execute caption stays as it was.
        default:
            break;
    }
}

void MainWindow::MainTab_Click() { ShowSelectedTab(); }

// Goes through the menu's path, so both end in close() and therefore in closeEvent and the
// settings save.
void MainWindow::ExitButton_Click() { mnuFileExit_Click(); }

void MainWindow::mnuFileExit_Click() { close(); }

void MainWindow::mnuHelpAbout_Click() {
    if (showAbout_) showAbout_(this);
}

void MainWindow::mnuWindowCentre_Click() {
    // Centres on the primary screen, not the window's own; with no screen the window stays put.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect whole = screen->geometry();
    const QRect outer = frameGeometry();
    // Uses the frame geometry, title bar included, against the full screen: a 1920-wide screen and
    // a 1000-wide frame give x = 0 + 920 / 2 = 460.
    move(whole.x() + (whole.width() - outer.width()) / 2, whole.y() + (whole.height() - outer.height()) / 2);
}
