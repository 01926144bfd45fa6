// The main window: the shell around the tab pages. It composes the Split, Join and Atmos pages (each
// owns its controls and gives its job as a plain value), the tab strip, Execute and Exit, the menus
// and the settings store. Its controls carry their object names; tests find them by those.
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
#include <optional>

class QAction;
class QFrame;
class QGroupBox;
class QLayout;
class QMenu;
class QPushButton;
class PageScrollArea;
class QTabWidget;
struct BatchSnapshot;
struct MatchSource;
struct MatchedPairs;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- The tab pages ----
    SplitPage* splitPage() const { return split_; }
    JoinPage* joinPage() const { return join_; }
    AtmosPage* atmosPage() const { return atmos_; }

    // ---- The modal windows the shell opens; tests replace them to count the calls ----
    // Help > About and the end of start-up (owner null).
    using AboutHook = std::function<void(QWidget* owner)>;
    // Execute on the Split or Join tab, after the question: runs the job in the results window.
    using ResultsHook = std::function<void(const BatchSnapshot& job)>;
    // Match L/R: the pairs the user accepted, or nothing.
    using MatchHook = std::function<std::optional<MatchedPairs>(const MatchSource& source)>;
    void setAboutHook(AboutHook hook) { showAbout_ = std::move(hook); }
    void setResultsHook(ResultsHook hook) { showResults_ = std::move(hook); }
    void setMatchHook(MatchHook hook) { showMatch_ = std::move(hook); }

    // The tab index the settings store holds (1 Split, 2 Join, 3 Atmos): restored by the settings
    // load, written again at exit; the window itself always opens on Split.
    int activeTab() const { return activeTab_; }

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

    // Execute: checks the selected tab's job, confirms, then runs the batch or the Atmos job.
    void ExecuteButton_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildShell();
    void buildMenus();
    void connectShell();
    void MatchButton_Click();
    void executeSplit();
    void executeJoin();
    void executeAtmos();
    // The starting size, or less where the screen is smaller; the pages scroll where their least
    // size does not fit the screen.
    void fitToScreen(bool resizeToStart);

    // ---- Shell ----
    QFrame* MainFrame = nullptr;
    PageScrollArea* pageArea_ = nullptr;      // holds MainFrame; scrolls only on a screen too small for it
    QTabWidget* MainTab = nullptr;            // tabs "Split", "Join", "Atmos" (Qt index 0 to 2)
    std::array<QGroupBox*, 3> ActionFrame{};  // one page per tab, laid over the tab strip's page area
    QPushButton* ExecuteButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QLayout* buttonRow_ = nullptr;  // Execute and Exit
    QMenu* mnuFileMain = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuWindowMain = nullptr;
    QAction* mnuWindowCentre = nullptr;
    QMenu* mnuHelpMain = nullptr;
    QAction* mnuHelpAbout = nullptr;

    SplitPage* split_ = nullptr;
    JoinPage* join_ = nullptr;
    AtmosPage* atmos_ = nullptr;

    AboutHook showAbout_;
    ResultsHook showResults_;
    MatchHook showMatch_;

    // ---- Start-up state (filled by LoadSettings, used by Form_Load) ----
    int activeTab_ = 1;
    QString LastSplitSourceFolder;
    QString LastJoinSourceFolder;
    QString LastBWFADMPath;
    QString LastStandardPath;
    QString LastBWFADMOutputFolder;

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
