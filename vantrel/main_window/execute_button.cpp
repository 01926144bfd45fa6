// Execute: the selected tab's checks and question, then the batch results window (Split, Join) or
// the Atmos job through the muxer.
#include "main_window/main_window.h"

#include "common/library_binding.h"
#include "common/prompter.h"
#include "common/worker_call.h"
#include "main_window/execute_busy_cursor.h"
#include "main_window/execute_checks.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

bool folderExists(const QString& path) { return QFileInfo(path).isDir(); }

QWidget* focusWidgetFor(MainWindow& w, FocusTarget target) {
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
            return w.atmosPage()->OutputFolderButton();
        case FocusTarget::OutputFolderText:
            return w.atmosPage()->OutputFolderText();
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

void executeSplit(MainWindow& w) {
    SplitExecuteState state;
    state.toThisFolder = w.splitPage()->SplitOutputDestOption()[1]->isChecked();
    state.targetFolder = w.splitPage()->SplitTargetFolderName()->text();
    state.checkedRows = w.splitPage()->SelectedFiles()->checkedCount();
    if (const auto refusal = checkSplitExecute(state, folderExists)) {
        refuse(w, *refusal);
        return;
    }
    if (!prompter().askYesNo(&w, splitConfirmationText(state.checkedRows), QStringLiteral("Split"),
                             MessageIcon::Question))
        return;
    if (w.showResults) w.showResults(w);
}

void executeJoin(MainWindow& w) {
    JoinExecuteState state;
    state.toThisFolder = w.joinPage()->JoinOutputDestOption()[2]->isChecked();
    state.targetFolder = w.joinPage()->JoinTargetFolderName()->text();
    state.leftRows = w.joinPage()->JoinChannelFiles()[0]->rowCount();
    state.rightRows = w.joinPage()->JoinChannelFiles()[1]->rowCount();
    if (const auto refusal = checkJoinExecute(state, folderExists)) {
        refuse(w, *refusal);
        return;
    }
    if (!prompter().askYesNo(&w, joinConfirmationText(std::min(state.leftRows, state.rightRows)),
                             QStringLiteral("Join"), MessageIcon::Question))
        return;
    if (w.showResults) w.showResults(w);
}

void executeAtmos(MainWindow& w) {
    AtmosExecuteState state;
    state.bwfAdmFile = w.atmosPage()->BWFADMSelectedFileText()->text();
    state.standardFile = w.atmosPage()->StandardSelectedFileText()->text();
    state.outputFolder = w.atmosPage()->OutputFolderText()->text();
    state.outputName = w.atmosPage()->OutputFileText()->text();
    state.folderButtonVisible = !w.atmosPage()->OutputFolderButton()->isHidden();
    if (const auto refusal = checkAtmosExecute(state)) {
        refuse(w, *refusal);
        return;
    }
    const QString output = atmosOutputPath(state.outputFolder, state.outputName);
    if (QFileInfo::exists(output) &&
        !prompter().askYesNo(
            &w,
            QStringLiteral("The target file ") + output +
                QStringLiteral(" already exists.\nAre you sure you wish to Overwrite the existing file?"),
            QStringLiteral("Warning!"), MessageIcon::Question))
        return;
    int result = -1;
    {
        BusyCursorGuard busy;
        const QByteArray adm = state.bwfAdmFile.toUtf8();
        const QByteArray wav = state.standardFile.toUtf8();
        const QByteArray out = output.toUtf8();
        constexpr int kMuteNone = 0;
        // The muxer runs off the GUI thread: the windows repaint meanwhile, but take no input.
        runWhileHandlingEvents(
            [&] { result = norvelle_binding::mux_adm(adm.constData(), wav.constData(), out.constData(), kMuteNone); },
            QEventLoop::ExcludeUserInputEvents);
    }
    const MuxReport report = muxReport(result, output);
    prompter().message(&w, report.text, report.title,
                       report.success ? MessageIcon::Information : MessageIcon::Critical);
    w.atmosPage()->BWFADMFileList()->refresh();
    w.atmosPage()->StandardFileList()->refresh();
}

}  // namespace

void MainWindow::ExecuteButton_Click() {
    switch (MainTab->currentIndex() + 1) {
        case 1:
            executeSplit(*this);
            break;
        case 2:
            executeJoin(*this);
            break;
        case 3:
            executeAtmos(*this);
            break;
        default:
            break;
    }
}
