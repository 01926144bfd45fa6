// The results window: runs a Split or Join batch and shows its log, progress and Cancel, then Explore,
// Copy and Close.
#pragma once

#include "batch/batch_host.h"
#include "batch/batch_run.h"
#include "batch/batch_snapshot.h"
#include "batch/overwrite_prompt.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QFrame;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;

// Runs `job` in a modal results window over `parent`; `afterBatch` runs once the batch has ended
// (the tab lists its files again).
void showResultsWindow(const BatchSnapshot& job, QWidget* parent, std::function<void()> afterBatch);

// The folder Explore opens instead of the recorded ones when the job sends every output to one
// folder ("This Folder..."), with a trailing separator; empty otherwise.
QString exploreTargetFolder(const BatchSnapshot& job);

class ResultsWindow : public QDialog, public BatchHost {
    Q_OBJECT
public:
    struct Setup {
        BatchSnapshot snapshot;
        // Runs once the batch has ended.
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
    bool batchFinished() const { return finished_; }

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

    QPlainTextEdit* ResultsBox = nullptr;
    QFrame* StatusFrame = nullptr;
    QProgressBar* ProgBar = nullptr;
    QPushButton* CancelButton = nullptr;
    QFrame* ButtonFrame = nullptr;
    QPushButton* ExploreButton = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* CloseButton = nullptr;

    Setup setup_;
    QStackedLayout* bottomStrip_ = nullptr;
    QString log_;
    QStringList newFolders_;
    bool activated_ = false;
    bool cancelled_ = false;
    bool running_ = false;
    bool finished_ = false;
};
