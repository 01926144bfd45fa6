// The main window: the tab strip with the Split, Join and Atmos pages, Execute and Exit, the menus.
// Every control is a public member named as the rest of the program refers to it; arrays of
// controls are std::arrays indexed like their elements.
#pragma once

#include "main_window/drive_list_box.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"
#include "main_window/join_list_widget.h"
#include "main_window/selected_files_view.h"

#include <QMainWindow>
#include <array>
#include <functional>

class QAbstractItemView;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- Shell ----
    QFrame* MainFrame = nullptr;
    QTabWidget* MainTab = nullptr;            // tabs "Split", "Join", "Atmos" (Qt index 0 to 2)
    std::array<QGroupBox*, 3> ActionFrame{};  // one page per tab, laid over the tab strip's page area
    QPushButton* ExecuteButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QMenu* mnuFileMain = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuWindowMain = nullptr;
    QAction* mnuWindowCentre = nullptr;
    QMenu* mnuHelpMain = nullptr;
    QAction* mnuHelpAbout = nullptr;

    // ---- Split tab ----
    DriveListBox* SplitDriveBox = nullptr;
    FolderListBox* SplitDirBox = nullptr;
    FileListBox* SplitFileBox = nullptr;
    QComboBox* SplitFileTypesBox = nullptr;
    std::array<QPushButton*, 6> SplitSelectButton{};  // 0-2 file list, 3-5 check marks of the list
    QPushButton* SplitAddButton = nullptr;
    QPushButton* SplitRemoveButton = nullptr;
    SelectedFilesView* SelectedFiles = nullptr;
    QCheckBox* SwapChannelCheck = nullptr;
    std::array<QRadioButton*, 2> SplitFileChannelOption{};
    QListWidget* SplitSeparatorListBox = nullptr;
    QLabel* OutputFileExample = nullptr;
    std::array<QRadioButton*, 2> SplitOutputDestOption{};
    QLineEdit* SplitTargetFolderName = nullptr;
    QPushButton* SplitTargetFolderButton = nullptr;
    QLabel* HandIcon = nullptr;  // hidden: carries the hand pointer for drags
    QLabel* PenIcon = nullptr;   // hidden: carries the pen pointer for drags

    // ---- Join tab ----
    DriveListBox* JoinDriveBox = nullptr;
    FolderListBox* JoinDirBox = nullptr;
    FileListBox* JoinFileBox = nullptr;
    QComboBox* JoinFileTypesBox = nullptr;
    std::array<QPushButton*, 3> JoinSelectButton{};
    std::array<QPushButton*, 2> JoinAddButton{};
    QPushButton* MatchButton = nullptr;
    std::array<JoinListWidget*, 2> JoinChannelFiles{};  // 0 left, 1 right
    std::array<QPushButton*, 2> JoinRemoveButton{};
    std::array<QPushButton*, 2> UpButton{};
    QPushButton* DownLeft = nullptr;
    QPushButton* DownRight = nullptr;
    QPushButton* SwapButton = nullptr;
    std::array<QRadioButton*, 2> TimeCodeOption{};
    std::array<QRadioButton*, 3> ChannelNameOption{};
    std::array<QRadioButton*, 3> JoinOutputDestOption{};
    QLineEdit* JoinTargetFolderName = nullptr;
    QPushButton* JoinTargetFolderButton = nullptr;
    std::array<QTimer*, 2> ScrollTimer{};  // 200 ms auto-scroll of the two lists

    // ---- Atmos tab ----
    QGroupBox* BWFADMFrame = nullptr;
    DriveListBox* BWFADMDriveList = nullptr;
    FolderListBox* BWFADMFolderList = nullptr;
    FileListBox* BWFADMFileList = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* BWFADMSelectedFileText = nullptr;
    QLabel* BWFADMLabel = nullptr;
    QCheckBox* TetherCheck = nullptr;
    std::array<QCheckBox*, 2> UseForOutputCheck{};
    QGroupBox* StandardFrame = nullptr;
    DriveListBox* StandardDriveList = nullptr;
    FolderListBox* StandardFolderList = nullptr;
    FileListBox* StandardFileList = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* StandardSelectedFileText = nullptr;
    QLabel* StandardLabel = nullptr;
    QGroupBox* Frame7 = nullptr;
    QLineEdit* OutputFolderText = nullptr;
    QLabel* Label11 = nullptr;
    QPushButton* OutputFolderButton = nullptr;
    QLineEdit* OutputFileText = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* OutputSuffixLabel = nullptr;

    // ---- Start-up state (filled by LoadSettings, used by Form_Load) ----
    int ActiveTab = 1;  // 1 Split, 2 Join, 3 Atmos
    QString LastSplitSourceFolder;
    QString LastJoinSourceFolder;
    QString LastBWFADMPath;
    QString LastStandardPath;
    QString LastBWFADMOutputFolder;

    // Shows the About box; tests replace it to count the calls.
    std::function<void(QWidget* parent)> showAbout;

    // ---- Shell operations ----
    // Start-up after the single-instance test: settings, lists, first tab, show, About box.
    void Form_Load();
    // Saves the settings; runs once when the window closes.
    void Form_Unload();
    void SetCaptionAndTabs();
    void ShowSelectedTab();
    void MainTab_Click();
    void ExitButton_Click();
    void mnuFileExit_Click();
    void mnuHelpAbout_Click();
    void mnuWindowCentre_Click();

    // ---- Settings store ----
    void LoadSettings();
    void SaveSettings();

    // ---- Adding files to the lists ----
    void SplitAddButton_Click();
    void JoinAddButton_Click(int index);
    // Files dropped from the desktop onto SelectedFiles or one of the JoinChannelFiles lists.
    void AddDroppedFiles(QAbstractItemView* target, const QMimeData* data);

    // Twips (1/1440 inch) to pixels and back, with the window's logical dpi.
    int twipsToPixelsX(double twips) const;
    int twipsToPixelsY(double twips) const;
    double pixelsToTwipsX(int pixels) const;
    double pixelsToTwipsY(int pixels) const;

    // ======================================================================================
    // ---- Tab behaviour: the tab pages' handlers (files main_window/split_tab_*.cpp,
    //      join_tab_*.cpp, atmos_tab_*.cpp, execute*.cpp, tab_hooks.cpp) ----
    // Connects the tab pages' handlers; runs once at the end of the constructor.
    void connectTabHandlers();
    // Applies the enable and visibility states that follow from the options; runs after the
    // settings load (Qt raises no change signal for a value that does not change).
    void applyTabStates();
    // The Split naming example.
    void SetExample();

    // Split tab
    void SplitDriveBox_Change();
    void SplitDirBox_Change(const QString& path);
    void SplitDirBox_Click(int row);
    void SplitFileTypesBox_Click();
    void SplitOutputDestOption_Click(int index);
    void SplitSelectButton_Click(int index);
    // A click on a row's text: that row alone selected, its check mark inverted.
    void CheckFile(int row);
    void SelectedFiles_ItemCheck(int row);
    void SplitRemoveButton_Click();
    void SplitTargetFolderButton_Click();

    // Join tab
    void JoinDriveBox_Change();
    void JoinDirBox_Change(const QString& path);
    void JoinDirBox_Click(int row);
    void JoinFileTypesBox_Click();
    void JoinSelectButton_Click(int index);
    void JoinRemoveButton_Click(int index);
    void MoveChannelUp(int index);
    void MoveChannelDown(int index);
    void SwapButton_Click();
    void MatchButton_Click();
    void JoinOutputDestOption_Click(int index);
    void JoinTargetFolderButton_Click();
    // The pointer left the lists for a tab page: both auto-scroll timers stop.
    void ActionFrame_MouseMove();

    // Atmos tab
    void BWFADMDriveList_Change();
    void StandardDriveList_Change();
    void BWFADMFolderList_Click(int row);
    void StandardFolderList_Click(int row);
    void BWFADMFolderList_Change(const QString& path);
    void StandardFolderList_Change(const QString& path);
    void BWFADMFileList_Click();
    void StandardFileList_Click();
    void TetherCheck_Click();
    void UseForOutputCheck_Click(int index);
    // Proposes the output name from the two chosen files.
    void SetFileName();
    void OutputFolderButton_Click();

    // Execute: checks the selected tab, confirms, then runs the batch or the Atmos job.
    void ExecuteButton_Click();
    // The batch results window and the Match dialog; tests replace them to count the calls.
    std::function<void(MainWindow& owner)> showResults;
    std::function<void(MainWindow& owner)> showMatch;
    // ======================================================================================

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildShell();
    void buildSplitTab(QGroupBox* page);
    void buildJoinTab(QGroupBox* page);
    void buildAtmosTab(QGroupBox* page);
    void buildMenus();

    bool unloaded_ = false;
    // Pixel values restored from the store with the twips they came from, so an unchanged value
    // is saved exactly as it was read.
    struct RestoredTwips {
        int pixels = -1;
        double twips = 0;
    };
    RestoredTwips restoredTop_, restoredLeft_;
    std::array<RestoredTwips, 3> restoredSplitWidths_;
    std::array<RestoredTwips, 2> restoredJoinWidths_;
};
