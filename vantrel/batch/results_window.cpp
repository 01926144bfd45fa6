/*
 * Builds the modal results dialog, runs one Split or Join batch through runBatch with the dialog
 * as its BatchHost, and then offers Explore, Copy and Close. The batch starts from a zero-delay
 * timer set on the first show, so it runs inside the dialog's own event loop. While it runs, the
 * batch reports through appendLog and the progress calls, gives the GUI time through pumpEvents
 * and polls cancelRequested. running_ blocks Close and Escape until the batch ends, and cancelled_
 * is set by Cancel or by a close attempt. The folders the batch returns feed Explore, and log_
 * feeds Copy.
 */
#include "batch/results_window.h"

#include "batch/overwrite_dialog.h"
#include "common/application_icon.h"
#include "common/batch_paths.h"
#include "common/prompter.h"
#include "common/screen_fit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

ResultsWindow::ResultsWindow(Setup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("Results"));
    setWindowTitle(tr("Results"));
    setWindowIcon(applicationIcon());
    setModal(true);
    resizeWithinScreen(*this, {760, 520});

    ResultsBox = new QPlainTextEdit(this);
    ResultsBox->setReadOnly(true);
    ResultsBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    ResultsBox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    StatusFrame = new QFrame(this);
    ProgBar = new QProgressBar(StatusFrame);
    // A range of 0 to 0 makes Qt show a busy indicator until setProgressRange gives the batch's
    // row count.
    ProgBar->setRange(0, 0);
    ProgBar->setValue(0);
    CancelButton = new QPushButton(tr("C&ancel"), StatusFrame);
    auto* statusRow = new QHBoxLayout(StatusFrame);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(ProgBar, 1);
    statusRow->addWidget(CancelButton);

    ButtonFrame = new QFrame(this);
    ExploreButton = new QPushButton(tr("E&xplore Destination Folder(s)"), ButtonFrame);
    CopyButton = new QPushButton(tr("Cop&y to Clipboard"), ButtonFrame);
    CloseButton = new QPushButton(tr("&Close"), ButtonFrame);
    // With autoDefault off, a focused button does not become the dialog's default, so focus alone
    // does not decide what Return presses.
    for (QPushButton* b : {CancelButton, ExploreButton, CopyButton, CloseButton}) b->setAutoDefault(false);
    auto* buttonRow = new QHBoxLayout(ButtonFrame);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(ExploreButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(CopyButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(CloseButton);

    const std::pair<QObject*, const char*> names[] = {{ResultsBox, "ResultsBox"},   {StatusFrame, "StatusFrame"},
                                                      {ProgBar, "ProgBar"},         {CancelButton, "CancelButton"},
                                                      {ButtonFrame, "ButtonFrame"}, {ExploreButton, "ExploreButton"},
                                                      {CopyButton, "CopyButton"},   {CloseButton, "CloseButton"}};
    // Each control is named from the table, so findChild can reach it by that name.
    for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));

    // The two frames take the same place, the strip below the log; one of them shows at a time.
    bottomStrip_ = new QStackedLayout;
    bottomStrip_->addWidget(StatusFrame);
    bottomStrip_->addWidget(ButtonFrame);
    // The buttons show first; runBatchOnce swaps in the status frame for the run and then swaps it
    // back.
    bottomStrip_->setCurrentWidget(ButtonFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ResultsBox, 1);
    layout->addLayout(bottomStrip_);

    connect(CancelButton, &QPushButton::clicked, this, &ResultsWindow::CancelButton_Click);
    connect(CopyButton, &QPushButton::clicked, this, &ResultsWindow::CopyButton_Click);
    connect(ExploreButton, &QPushButton::clicked, this, &ResultsWindow::ExploreButton_Click);
    // Close goes straight to accept, which ends exec(). While the batch runs, the button frame is
    // hidden, so Close can only be pressed afterwards.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The batch runs once per showing, after the window is on screen.
    if (!activated_) {
        activated_ = true;
        // A zero-delay timer lets showEvent return and the window paint before the batch takes
        // over the event loop, apart from pumpEvents.
        QTimer::singleShot(0, this, &ResultsWindow::runBatchOnce);
    }
}

void ResultsWindow::runBatchOnce() {
    // The flags are reset before the run, so cancelRequested starts out false and closeEvent and
    // reject treat the window as busy.
    newFolders_.clear();
    cancelled_ = false;
    running_ = true;
    // The status frame takes the button frame's place (showing it on its own would leave it at the
    // window's top left, over the log).
    bottomStrip_->setCurrentWidget(StatusFrame);
    std::shared_ptr<OverwritePrompt> prompt = setup_.overwritePrompt;
    // With no injected prompt, an OverwriteDialogPrompt parented to this window asks the question;
    // the shared_ptr keeps either prompt alive through the run.
    if (!prompt) prompt = std::make_shared<OverwriteDialogPrompt>(this);
    newFolders_ = runBatch(setup_.snapshot, *this, *prompt, setup_.clock).newFolders;
    // afterBatch runs before running_ is cleared, so Close and Escape stay inert until it returns.
    if (setup_.afterBatch) setup_.afterBatch();
    running_ = false;
    finished_ = true;
    bottomStrip_->setCurrentWidget(ButtonFrame);
    CloseButton->setFocus();
}

// log_ keeps each piece unchanged for logText and Copy, while the view gets it with CR removed so
// that CR LF shows as a single break.
void ResultsWindow::appendLog(const QString& piece) {
    log_ += piece;
    QString shown = piece;
    shown.remove(u'\r');
    QTextCursor cursor(ResultsBox->document());
    cursor.movePosition(QTextCursor::End);
    // Inserting at the document's end continues the current line instead of starting a paragraph
    // per piece; moving the view's cursor to the end then scrolls to the newest text.
    cursor.insertText(shown);
    ResultsBox->moveCursor(QTextCursor::End);
    ResultsBox->ensureCursorVisible();
}

void ResultsWindow::setProgressRange(int maximum) {
    ProgBar->setRange(0, maximum);
    ProgBar->setValue(0);
}

void ResultsWindow::setProgressValue(int value) {
    ProgBar->setValue(value);
    // repaint draws the bar at once, because the batch holds the thread between pumps.
    ProgBar->repaint();
}

void ResultsWindow::pumpEvents() {
    ResultsBox->viewport()->update();
    // This delivers Cancel clicks and close attempts, which only set cancelled_; the batch reads
    // it at its next check.
    QCoreApplication::processEvents();
}

void ResultsWindow::CancelButton_Click() { cancelled_ = true; }

// While the batch runs, closing the window asks it to stop; the window closes once it has ended.
void ResultsWindow::closeEvent(QCloseEvent* event) {
    if (running_) {
        cancelled_ = true;
        // Ignoring the event keeps the window open while the batch winds down.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape presses Close, which is hidden while the batch runs.
void ResultsWindow::reject() {
    if (!running_) QDialog::reject();
}

void ResultsWindow::CopyButton_Click() {
    // The log keeps CR LF; pasted on Linux a line ends with LF alone.
    const QString text = QString(log_).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool copied = false;
    if (clipboard) {
        clipboard->clear();
        clipboard->setText(text);
        // Reading the text back is the check that the clipboard took it; a missing clipboard also
        // counts as a failure.
        copied = clipboard->text() == text;
    }
    if (copied)
        prompter().message(this, tr("Text Copied to Clipboard."), tr("Copy"), MessageIcon::Information);
    else
        prompter().message(this, tr("Cannot copy the text to the Clipboard."), tr("Clipboard Error"),
                           MessageIcon::Critical);
}

void ResultsWindow::ExploreButton_Click() {
    // A batch of kind None has no outputs, so Explore does nothing.
    if (setup_.snapshot.kind == BatchKind::None) return;
    // A single target folder replaces the recorded folders, so a targeted job opens as one
    // location.
    if (const QString target = exploreTargetFolder(setup_.snapshot); !target.isEmpty()) newFolders_ = {target};
    const qsizetype count = newFolders_.size();
    if (count == 0) return;
    // Opening more than one folder asks first; answering No opens none of them.
    if (count > 1 &&
        !prompter().askYesNo(
            this, tr("Are you sure you wish to open %1 separate folder locations in File Manager?").arg(count),
            tr("Open in File Manager...Multiple Locations"), MessageIcon::Question))
        return;
    for (const QString& folder : newFolders_) {
        // Each folder opens through the desktop's handler for a local file URL. The first failure
        // breaks the loop, so later folders are not tried.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
            while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
            prompter().message(this,
                               tr("Error Running  'File Manager with %1 as the target folder'.  Check that the "
                                  "program name and commands are correct.")
                                   .arg(folder),
                               tr("Explore Error"), MessageIcon::Critical);
            break;
        }
    }
    QCoreApplication::processEvents();
}

// A Split with toTargetFolder, or a Join whose destination is TargetFolder, gives that folder with
// a trailing slash (for example, /out gives /out/). Any other job gives an empty string, which
// ExploreButton_Click reads as "use the recorded folders".
QString exploreTargetFolder(const BatchSnapshot& job) {
    if (job.kind == BatchKind::Split && job.split.toTargetFolder)
        return batch_paths::withSeparator(job.split.targetFolder);
    if (job.kind == BatchKind::Join && job.join.destination == JoinDestination::TargetFolder)
        return batch_paths::withSeparator(job.join.targetFolder);
    return {};
}

void showResultsWindow(const BatchSnapshot& job, QWidget* parent, std::function<void()> afterBatch) {
    ResultsWindow::Setup setup;
    setup.snapshot = job;
    setup.afterBatch = std::move(afterBatch);
    // The window lives on the stack. exec() returns only through Close or Escape, and both are
    // inert until the batch has ended.
    ResultsWindow window(std::move(setup), parent);
    window.exec();
}
