// Wires the three tab pages and Execute to their handlers.
#include "main_window/main_window.h"

#include "batch/match_dialog.h"
#include "batch/results_window.h"
#include "main_window/atmos_tab_output_name.h"
#include "main_window/tab_event_hooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

void MainWindow::connectTabHandlers() {
    // Stored as callbacks on the window so other code can open these windows without including
    // their headers.
    showResults = [](MainWindow& owner) { showResultsWindow(owner); };
    showMatch = [](MainWindow& owner) { showMatchDialog(owner); };

    // ---- Split ----
    connect(SplitDriveBox, &DriveListBox::driveChanged, this, &MainWindow::SplitDriveBox_Change);
    connect(SplitDirBox, &FolderListBox::pathChanged, this, &MainWindow::SplitDirBox_Change);
    // A click passes the clicked item's row to the same handler that openRequested feeds.
    connect(SplitDirBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { SplitDirBox_Click(SplitDirBox->row(item)); });
    connect(SplitDirBox, &FolderListBox::openRequested, this, &MainWindow::SplitDirBox_Click);
    // A folder dropped from the desktop raises this window, sets the drive before the folder path,
    // then opens the folder's row as a click would, which also refreshes the file box.
    acceptFolderDrops(SplitDirBox, [this](const QString& folder) {
        activateWindow();
        SplitDriveBox->setDrive(folder);
        SplitDirBox->setPath(folder);
        SplitDirBox_Click(SplitDirBox->currentFolderRow());
    });
    // The pattern follows every change of the types combo, including a change made by code.
    connect(SplitFileTypesBox, &QComboBox::currentIndexChanged, this, &MainWindow::SplitFileTypesBox_Click);
    makeFileListDragSource(SplitFileBox);
    // Each lambda captures its own i, so button i sends index i; the header's layout puts
    // selection at 0 to 2 and check marks at 3 to 5.
    for (int i = 0; i < static_cast<int>(SplitSelectButton.size()); ++i)
        connect(SplitSelectButton[i], &QPushButton::clicked, this, [this, i] { SplitSelectButton_Click(i); });
    connect(SplitAddButton, &QPushButton::clicked, this, &MainWindow::SplitAddButton_Click);
    connect(SplitRemoveButton, &QPushButton::clicked, this, &MainWindow::SplitRemoveButton_Click);
    // A click on a row's text flips its check mark, while a click on the check box only selects
    // the row.
    connect(SelectedFiles, &SelectedFilesView::rowTextClicked, this, &MainWindow::CheckFile);
    connect(SelectedFiles, &SelectedFilesView::rowCheckClicked, this, &MainWindow::SelectedFiles_ItemCheck);
    // A drop of our file-list data adds the same way the Add button does.
    connect(SelectedFiles, &SelectedFilesView::fileListDropped, this, &MainWindow::SplitAddButton_Click);
    connect(SelectedFiles, &SelectedFilesView::filesDropped, this,
            [this](const QMimeData* data) { AddDroppedFiles(SelectedFiles, data); });
    // Both channel options are connected, so the example is refreshed twice per switch, once for
    // the option turned off and once for the one turned on.
    for (auto* option : SplitFileChannelOption) connect(option, &QRadioButton::toggled, this, &MainWindow::SetExample);
    connect(SplitSeparatorListBox, &QListWidget::currentRowChanged, this, &MainWindow::SetExample);
    // toggled fires for the option turned off as well; the `on` test runs the handler only for the
    // newly checked option.
    for (int i = 0; i < 2; ++i)
        connect(SplitOutputDestOption[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) SplitOutputDestOption_Click(i);
        });
    selectAllOnFocus(SplitTargetFolderName);
    connect(SplitTargetFolderButton, &QPushButton::clicked, this, &MainWindow::SplitTargetFolderButton_Click);

    // ---- Join ----
    connect(JoinDriveBox, &DriveListBox::driveChanged, this, &MainWindow::JoinDriveBox_Change);
    connect(JoinDirBox, &FolderListBox::pathChanged, this, &MainWindow::JoinDirBox_Change);
    connect(JoinDirBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { JoinDirBox_Click(JoinDirBox->row(item)); });
    connect(JoinDirBox, &FolderListBox::openRequested, this, &MainWindow::JoinDirBox_Click);
    acceptFolderDrops(JoinDirBox, [this](const QString& folder) {
        activateWindow();
        JoinDriveBox->setDrive(folder);
        JoinDirBox->setPath(folder);
        JoinDirBox_Click(JoinDirBox->currentFolderRow());
    });
    connect(JoinFileTypesBox, &QComboBox::currentIndexChanged, this, &MainWindow::JoinFileTypesBox_Click);
    makeFileListDragSource(JoinFileBox);
    for (int i = 0; i < static_cast<int>(JoinSelectButton.size()); ++i)
        connect(JoinSelectButton[i], &QPushButton::clicked, this, [this, i] { JoinSelectButton_Click(i); });
    // Each channel list knows the other list as its partner and gets its own scroll timer; the
    // add, remove and up buttons and the drop signals of list i all pass index i.
    for (int i = 0; i < 2; ++i) {
        JoinListWidget* list = JoinChannelFiles[i];
        list->setPartner(JoinChannelFiles[1 - i]);
        list->setScrollTimer(ScrollTimer[i]);
        connect(JoinAddButton[i], &QPushButton::clicked, this, [this, i] { JoinAddButton_Click(i); });
        connect(JoinRemoveButton[i], &QPushButton::clicked, this, [this, i] { JoinRemoveButton_Click(i); });
        connect(UpButton[i], &QPushButton::clicked, this, [this, i] { MoveChannelUp(i); });
        connect(list, &JoinListWidget::fileListDropped, this,
                [this](JoinListWidget* target) { JoinAddButton_Click(target->index()); });
        connect(list, &JoinListWidget::filesDropped, this,
                [this](JoinListWidget* target, const QMimeData* data) { AddDroppedFiles(target, data); });
    }
    // The down buttons are separate members, so left is wired to index 0 and right to index 1 by
    // hand.
    connect(DownLeft, &QPushButton::clicked, this, [this] { MoveChannelDown(0); });
    connect(DownRight, &QPushButton::clicked, this, [this] { MoveChannelDown(1); });
    connect(SwapButton, &QPushButton::clicked, this, &MainWindow::SwapButton_Click);
    connect(MatchButton, &QPushButton::clicked, this, &MainWindow::MatchButton_Click);
    // The Join destination has three options, again acted on only when an option becomes checked.
    for (int i = 0; i < 3; ++i)
        connect(JoinOutputDestOption[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) JoinOutputDestOption_Click(i);
        });
    selectAllOnFocus(JoinTargetFolderName);
    connect(JoinTargetFolderButton, &QPushButton::clicked, this, &MainWindow::JoinTargetFolderButton_Click);
    for (QGroupBox* frame : ActionFrame) {
        // Mouse tracking makes the frames receive moves with no button held; the hook passes every
        // event on after notifying.
        frame->setMouseTracking(true);
        hookEvents(frame, [this](QEvent* event) {
            if (event->type() == QEvent::MouseMove) ActionFrame_MouseMove();
            return false;
        });
    }

    // ---- Atmos ----
    connect(BWFADMDriveList, &DriveListBox::driveChanged, this, &MainWindow::BWFADMDriveList_Change);
    connect(StandardDriveList, &DriveListBox::driveChanged, this, &MainWindow::StandardDriveList_Change);
    connect(BWFADMFolderList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { BWFADMFolderList_Click(BWFADMFolderList->row(item)); });
    connect(StandardFolderList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { StandardFolderList_Click(StandardFolderList->row(item)); });
    connect(BWFADMFolderList, &FolderListBox::openRequested, this, &MainWindow::BWFADMFolderList_Click);
    connect(StandardFolderList, &FolderListBox::openRequested, this, &MainWindow::StandardFolderList_Click);
    connect(BWFADMFolderList, &FolderListBox::pathChanged, this, &MainWindow::BWFADMFolderList_Change);
    connect(StandardFolderList, &FolderListBox::pathChanged, this, &MainWindow::StandardFolderList_Change);
    // Both Atmos folder lists take desktop drops the same way as the Split and Join folder lists.
    acceptFolderDrops(BWFADMFolderList, [this](const QString& folder) {
        activateWindow();
        BWFADMDriveList->setDrive(folder);
        BWFADMFolderList->setPath(folder);
        BWFADMFolderList_Click(BWFADMFolderList->currentFolderRow());
    });
    acceptFolderDrops(StandardFolderList, [this](const QString& folder) {
        activateWindow();
        StandardDriveList->setDrive(folder);
        StandardFolderList->setPath(folder);
        StandardFolderList_Click(StandardFolderList->currentFolderRow());
    });
    // A change of selection proposes an output name from the chosen file.
    connect(BWFADMFileList, &QListWidget::itemSelectionChanged, this, &MainWindow::BWFADMFileList_Click);
    connect(StandardFileList, &QListWidget::itemSelectionChanged, this, &MainWindow::StandardFileList_Click);
    // A click on the file already chosen proposes the name again, over whatever was typed.
    connect(BWFADMFileList, &QListWidget::itemClicked, this, &MainWindow::BWFADMFileList_Click);
    connect(StandardFileList, &QListWidget::itemClicked, this, &MainWindow::StandardFileList_Click);
    // The tether check and the use-for-output checks refresh the dependent controls whenever they
    // change.
    connect(TetherCheck, &QCheckBox::toggled, this, &MainWindow::TetherCheck_Click);
    for (int i = 0; i < 2; ++i)
        connect(UseForOutputCheck[i], &QCheckBox::toggled, this, [this, i] { UseForOutputCheck_Click(i); });
    selectAllOnFocus(OutputFileText);
    // The output name box refuses every typed code point that isAllowedOutputNameKey rejects.
    filterTypedCharacters(OutputFileText, isAllowedOutputNameKey);
    connect(OutputFolderButton, &QPushButton::clicked, this, &MainWindow::OutputFolderButton_Click);

    connect(ExecuteButton, &QPushButton::clicked, this, &MainWindow::ExecuteButton_Click);
    // Qt emits no signal for values that were set before these connections, so the dependent
    // states are applied once here.
    applyTabStates();
}

// Derives every enable and visibility state from the current option values; it is called at the
// end of connectTabHandlers.
void MainWindow::applyTabStates() {
    for (int i = 0; i < 2; ++i)
        if (SplitOutputDestOption[i]->isChecked()) SplitOutputDestOption_Click(i);
    // With neither Split destination checked the controls are put in the state of option 0, which
    // disables the folder box and button.
    if (!SplitOutputDestOption[0]->isChecked() && !SplitOutputDestOption[1]->isChecked()) SplitOutputDestOption_Click(0);
    int joinDestination = 0;
    // When more than one Join option reports checked, the last one wins; with none, option 0 is
    // applied.
    for (int i = 0; i < 3; ++i)
        if (JoinOutputDestOption[i]->isChecked()) joinDestination = i;
    JoinOutputDestOption_Click(joinDestination);
    const bool tethered = TetherCheck->isChecked();
    // Tethering disables the second use-for-output check and the Standard drive and folder lists.
    UseForOutputCheck[1]->setEnabled(!tethered);
    StandardDriveList->setEnabled(!tethered);
    StandardFolderList->setEnabled(!tethered);
    // The output folder button shows only while neither use-for-output check is set.
    OutputFolderButton->setVisible(!UseForOutputCheck[0]->isChecked() && !UseForOutputCheck[1]->isChecked());
    // Refreshes the naming example for the loaded separator and letter case.
    SetExample();
}
