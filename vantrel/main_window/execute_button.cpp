// Execute: the selected tab's job checked and confirmed, then the batch results window (Split, Join)
// or the Atmos job through the muxer.
#include "main_window/main_window.h"

#include "batch/results_window.h"
#include "common/library_binding.h"
#include "common/prompter.h"
#include "common/worker_call.h"
#include "main_window/execute_busy_cursor.h"
#include "main_window/execute_checks.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// isDir is used, so a plain file at the target path does not count as a folder.
bool folderExists(const QString& path) { return QFileInfo(path).isDir(); }

// The refusal's focus target is mapped to the control that should take focus; None gives null, and
// then focus does not move.
QWidget* focusWidgetFor(const MainWindow& w, FocusTarget target) {
    switch (target) {
        case FocusTarget::SplitTargetFolderName:
            return w.splitPage()->SplitTargetFolderName();
        case FocusTarget::JoinTargetFolderName:
            return w.joinPage()->JoinTargetFolderName();
        case FocusTarget::BWFADMFileList:
            return w.atmosPage()->BWFADMFileList();
        case FocusTarget::StandardFileList:
            return w.atmosPage()->StandardFileList();
        case FocusTarget::OutputFolderButton:
            // The folder button is hidden while a source folder serves as output folder.
            if (w.atmosPage()->OutputFolderButton()->isHidden()) return w.atmosPage()->OutputFolderText();
            return w.atmosPage()->OutputFolderButton();
        case FocusTarget::OutputFileText:
            return w.atmosPage()->OutputFileText();
        case FocusTarget::None:
            break;
    }
    return nullptr;
}

void refuse(MainWindow& w, const ExecuteRefusal& refusal) {
    prompter().message(&w, refusal.text, refusal.title, MessageIcon::Critical);
    if (QWidget* target = focusWidgetFor(w, refusal.focus)) {
        target->setFocus();
        if (refusal.focus == FocusTarget::SplitTargetFolderName || refusal.focus == FocusTarget::JoinTargetFolderName)
            QApplication::processEvents();
    }
}

}  // namespace

// The steps run in order: snapshot the options, check them, confirm, then hand the job to
// showResults_. Nothing runs when showResults_ is unset.
void MainWindow::executeSplit() {
    BatchSnapshot job;
    job.kind = BatchKind::Split;
    job.split = split_->options();
    if (const auto refusal = checkSplitExecute(job.split, folderExists)) {
        refuse(*this, *refusal);
        return;
    }
    if (!prompter().askYesNo(this, splitConfirmationText(checkedRowCount(job.split)), tr("Split"),
                             MessageIcon::Question))
        return;
    if (showResults_) showResults_(job);
}

void MainWindow::executeJoin() {
    BatchSnapshot job;
    job.kind = BatchKind::Join;
    job.join = join_->options();
    if (const auto refusal = checkJoinExecute(job.join, folderExists)) {
        refuse(*this, *refusal);
        return;
    }
    if (!prompter().askYesNo(this, joinConfirmationText(pairCount(job.join)), tr("Join"), MessageIcon::Question))
        return;
    if (showResults_) showResults_(job);
}

// The steps run in order: check the job, ask before overwriting, run the muxer under a busy
// pointer, report the result, then list both file lists again.
void MainWindow::executeAtmos() {
    const AtmosJob job = atmos_->job();
    if (const auto refusal = checkAtmosExecute(job)) {
        refuse(*this, *refusal);
        return;
    }
    const QString output = atmosOutputPath(job.outputFolder, job.outputName);
    // An existing output file is written over only after a Yes.
    if (QFileInfo::exists(output) &&
        !prompter().askYesNo(
            this,
            tr("The target file %1 already exists.\nAre you sure you wish to Overwrite the existing file?").arg(output),
            tr("Warning!"), MessageIcon::Question))
        return;
    // The result starts at -1, which muxReport reports as an error unless mux_adm sets another
    // value.
    int result = -1;
    {
        // The guard's scope ends before the report message, so the normal pointer is back for the
        // dialog.
        BusyCursorGuard busy;
        // The UTF-8 arrays live until the block ends, so the constData pointers stay valid through
        // the muxer call.
        const QByteArray adm = job.bwfAdmFile.toUtf8();
        const QByteArray wav = job.standardFile.toUtf8();
        const QByteArray out = output.toUtf8();
        constexpr int kMuteNone = 0;
        // The muxer runs off the GUI thread: the windows repaint meanwhile, but take no input.
        runWhileHandlingEvents(
            [&] { result = norvelle_binding::mux_adm(adm.constData(), wav.constData(), out.constData(), kMuteNone); },
            QEventLoop::ExcludeUserInputEvents);
    }
    // muxReport counts result codes 0 and 4 as success.
    const MuxReport report = muxReport(result, output);
    prompter().message(this, report.text, report.title,
                       report.success ? MessageIcon::Information : MessageIcon::Critical);
    // The lists are read again so a newly written output file appears in them.
    atmos_->BWFADMFileList()->refresh();
    atmos_->StandardFileList()->refresh();
}

void MainWindow::ExecuteButton_Click() {
    // The tab index is zero-based, so adding 1 maps the three tabs to cases 1 to 3; any other
    // index does nothing.
    switch (MainTab->currentIndex() + 1) {
        case 1:
            executeSplit();
            break;
        case 2:
            executeJoin();
            break;
        case 3:
            executeAtmos();
            break;
        default:
            break;
    }
}
