// The results window: runs the Split or Join batch of the main window and shows its log.
#pragma once

#include "batch/batch_clock.h"
#include "batch/batch_host.h"
#include "batch/batch_snapshot.h"
#include "batch/overwrite_prompt.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class MainWindow;
class QFrame;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;

// Runs the batch of the main window's current tab in a modal results window.
void showResultsWindow(MainWindow& owner);

class ResultsWindow : public QDialog, public BatchHost {
    Q_OBJECT
public:
    struct Setup {
        BatchSnapshot snapshot;
        // Explore opens this folder instead of the recorded ones when it is not empty ("This
        // Folder..." chosen on the tab).
        QString exploreTarget;
        // Runs once the batch has ended (the tab's file list is listed again).
        std::function<void()> afterBatch;
        // The prompt for existing outputs; the modal OverwriteDialog when empty.
        std::shared_ptr<OverwritePrompt> overwritePrompt;
        BatchClock clock = systemClock();
    };
    ResultsWindow(Setup setup, QWidget* parent);
    ~ResultsWindow() override;

    // The log exactly as the batch wrote it, CR LF included.
    const QString& logText() const { return log_; }
    const QStringList& newFolders() const { return newFolders_; }
    bool batchRunning() const { return running_; }
    bool batchFinished() const { return finished_; }

    QPlainTextEdit* ResultsBox = nullptr;
    QFrame* StatusFrame = nullptr;
    QProgressBar* ProgBar = nullptr;
    QPushButton* CancelButton = nullptr;
    QFrame* ButtonFrame = nullptr;
    QPushButton* ExploreButton = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* CloseButton = nullptr;

    void CancelButton_Click();
    void CopyButton_Click();
    void ExploreButton_Click();

    // BatchHost
    void appendLog(const QString& piece) override;
    void setProgressRange(int maximum) override;
    void setProgressValue(int value) override;
    void pumpEvents() override;
    bool cancelRequested() const override { return cancelled_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void runBatchOnce();

    Setup setup_;
    QStackedLayout* bottomStrip_ = nullptr;
    QString log_;
    QStringList newFolders_;
    bool activated_ = false;
    bool cancelled_ = false;
    bool running_ = false;
    bool finished_ = false;
};
