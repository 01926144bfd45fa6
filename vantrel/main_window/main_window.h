// The main window: the shell around the tab pages. It composes the Split, Join and Atmos pages (each
// owns its controls), the tab strip, Execute and Exit, the menus and the settings store.
#pragma once

#include "main_window/atmos_page.h"
#include "main_window/drive_list_box.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"
#include "main_window/join_list_widget.h"
#include "main_window/join_page.h"
#include "main_window/selected_files_view.h"
#include "main_window/split_page.h"

#include <QMainWindow>
#include <array>
#include <functional>

class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;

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

    // ---- The tab pages (ActionFrame holds the same three) ----
    SplitPage* splitPage() const { return split_; }
    JoinPage* joinPage() const { return join_; }
    AtmosPage* atmosPage() const { return atmos_; }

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

    // Twips (1/1440 inch) to pixels and back, with the window's logical dpi.
    int twipsToPixelsX(double twips) const;
    int twipsToPixelsY(double twips) const;
    double pixelsToTwipsX(int pixels) const;
    double pixelsToTwipsY(int pixels) const;

    // Applies the enable and visibility states that follow from the options; runs after the
    // settings load (Qt raises no change signal for a value that does not change).
    void applyTabStates();

    // Execute: checks the selected tab, confirms, then runs the batch or the Atmos job.
    void ExecuteButton_Click();
    // The batch results window and the Match dialog; tests replace them to count the calls.
    std::function<void(MainWindow& owner)> showResults;
    std::function<void(MainWindow& owner)> showMatch;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildShell();
    void buildMenus();
    void connectShell();

    SplitPage* split_ = nullptr;
    JoinPage* join_ = nullptr;
    AtmosPage* atmos_ = nullptr;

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
