// The Join tab: source browser, the two ordered channel lists and their buttons, output options.
#include "main_window/main_window.h"

#include "common/path_text.h"
#include "common/prompter.h"
#include "common/shared_state.h"
#include "main_window/folder_navigation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {
struct JoinRow {
    QString key;
    QString text;
};

std::vector<JoinRow> rowsOf(const JoinListWidget& list) {
    std::vector<JoinRow> rows;
    for (int row = 0; row < list.rowCount(); ++row) rows.push_back({list.keyAt(row), list.textAt(row)});
    return rows;
}
}  // namespace

void MainWindow::JoinDriveBox_Change() { changeDrive(this, *JoinDriveBox, *JoinDirBox); }

// processEvents runs pending events, such as the file list's repaint, before the handler returns.
void MainWindow::JoinDirBox_Change(const QString& path) {
    JoinFileBox->setPath(path);
    QApplication::processEvents();
}

void MainWindow::JoinDirBox_Click(int row) {
    openClickedFolder(*JoinDriveBox, *JoinDirBox, row);
    // The file list is refreshed after the folder box opens the clicked folder.
    JoinFileBox->refresh();
}

void MainWindow::JoinFileTypesBox_Click() {
    const int index = JoinFileTypesBox->currentIndex();
    // A type index outside FilePatterns, such as -1 when nothing is chosen, leaves the pattern as
    // it was.
    if (index >= 0 && index < static_cast<int>(vantrel::FilePatterns.size()))
        JoinFileBox->setPattern(vantrel::FilePatterns[index]);
}

void MainWindow::JoinSelectButton_Click(int index) {
    if (index < 0 || index > 2) return;
    // Works item by item: 0 selects every file, 1 deselects every file, and 2 flips each file's
    // state, so two of five selected becomes the other three.
    for (int i = 0; i < JoinFileBox->count(); ++i) {
        QListWidgetItem* entry = JoinFileBox->item(i);
        entry->setSelected(index == 0 ? true : index == 1 ? false : !entry->isSelected());
    }
}

void MainWindow::JoinRemoveButton_Click(int index) {
    // Only sides 0 and 1 are acted on. The confirmation counts selectedRows, and the loop below
    // removes those same rows.
    if (index < 0 || index > 1) return;
    JoinListWidget* list = JoinChannelFiles[index];
    const QList<int> selected = list->selectedRows();
    if (selected.isEmpty()) {
        prompter().message(this, QStringLiteral("No files selected."), QStringLiteral("File Error"), MessageIcon::Critical);
        return;
    }
    if (!prompter().askYesNo(this, QStringLiteral("Remove %1 file(s) from the Files list?").arg(selected.size()),
                             QStringLiteral("Remove"), MessageIcon::Question))
        return;
    // The reverse walk keeps the numbers of the rows still to be checked valid while rows are
    // removed.
    for (int row = list->rowCount() - 1; row >= 0; --row)
        if (list->topLevelItem(row)->isSelected()) list->removeRow(row);
}

namespace {
// Moves the selected row of `list` by `step` (-1 up, 1 down) when there is room.
void moveSelectedRow(QWidget* owner, JoinListWidget* list, int step) {
    // Only the current row, or the first selected row, moves; any other selected rows stay put.
    const int row = list->selectedRow();
    if (row < 0) {
        prompter().messageOkCancel(owner, QStringLiteral("No File Selected."), QStringLiteral("File Error"),
                                   MessageIcon::Critical);
    } else {
        const int target = row + step;
        if (target >= 0 && target < list->rowCount()) {
            const QString key = list->keyAt(row);
            const QString text = list->textAt(row);
            list->removeRow(row);
            // The tooltip is set to the file name, unlike rows added by swapping, which get none.
            list->insertRow(target, key, text, text);
            list->clearDropHighlight();
            list->selectOnly(target);
        }
    }
    list->setFocus();
}
}  // namespace

void MainWindow::MoveChannelUp(int index) {
    if (index >= 0 && index <= 1) moveSelectedRow(this, JoinChannelFiles[index], -1);
}

void MainWindow::MoveChannelDown(int index) {
    if (index >= 0 && index <= 1) moveSelectedRow(this, JoinChannelFiles[index], 1);
}

void MainWindow::SwapButton_Click() {
    JoinListWidget* left = JoinChannelFiles[0];
    JoinListWidget* right = JoinChannelFiles[1];
    // Both lists empty, or different lengths, stop the swap, because only equal counts keep row k
    // of each side a pair after swapping.
    if (left->rowCount() == 0 && right->rowCount() == 0) {
        prompter().message(this, QStringLiteral("No files are available for swapping."), QStringLiteral("Swap Error"),
                           MessageIcon::Critical);
        return;
    }
    if (left->rowCount() != right->rowCount()) {
        prompter().message(this,
                           QStringLiteral("Cannot swap files.  The number of Left and Right channel files do not match."),
                           QStringLiteral("Swap Error"), MessageIcon::Critical);
        return;
    }
    if (!prompter().askYesNo(this,
                             QStringLiteral("You are about to swap the listed Left and Right Channel files.\n"
                                            "Are you sure you wish to proceed?"),
                             vantrel::ApplicationTitle, MessageIcon::None))
        return;
    // Both lists are copied before either is cleared; clearing first would lose one side.
    const std::vector<JoinRow> wasLeft = rowsOf(*left);
    const std::vector<JoinRow> wasRight = rowsOf(*right);
    left->clearRows();
    right->clearRows();
    for (const JoinRow& row : wasRight) left->appendRow(row.key, row.text);
    for (const JoinRow& row : wasLeft) right->appendRow(row.key, row.text);
    left->viewport()->update();
    right->viewport()->update();
}

void MainWindow::MatchButton_Click() {
    // With nothing chosen (-1), index 0 is used and let through; only index 2 is refused.
    const int index = std::max(0, JoinFileTypesBox->currentIndex());
    if (index == 2) {
        prompter().message(this,
                           QStringLiteral("Only Wave (.wav) OR AIF/AIFF files can be 'matched' at any one time in this "
                                          "version of ") + vantrel::ApplicationTitle,
                           QStringLiteral("File Type Error"), MessageIcon::Information);
        return;
    }
    // If showMatch is not set, Match does nothing more after the type check.
    if (showMatch) showMatch(*this);
}

void MainWindow::JoinOutputDestOption_Click(int index) {
    // Only option 2 enables the folder field and its Browse button; options 0 and 1 disable them.
    const bool toFolder = index == 2;
    JoinTargetFolderName->setEnabled(toFolder);
    JoinTargetFolderButton->setEnabled(toFolder);
}

void MainWindow::JoinTargetFolderButton_Click() {
    const QString chosen = BrowseForFolder(QStringLiteral("Please select a folder for all audio files."),
                                           JoinTargetFolderName->text(), true);
    // An empty result from the folder dialog keeps the current folder text.
    if (!chosen.isEmpty()) JoinTargetFolderName->setText(chosen);
}

// Stops both Join lists' auto-scroll timers; null entries, as before the timers exist, are
// skipped.
void MainWindow::ActionFrame_MouseMove() {
    for (QTimer* timer : ScrollTimer)
        if (timer) timer->stop();
}
