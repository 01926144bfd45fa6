// The Join page's handlers.
#include "main_window/join_page.h"

#include "common/path_text.h"
#include "common/prompter.h"
#include "common/shared_state.h"
#include "main_window/add_files.h"
#include "main_window/file_browser.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"
#include "main_window/join_list_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstddef>

namespace {
// A row's key and text copied out, so SwapButton_Click can clear both lists and then refill them
// crosswise.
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

void JoinPage::JoinSelectButton_Click(int index) {
    // Indices outside 0 to 2 do nothing. Otherwise 0 selects every file, 1 clears the selection
    // and 2 inverts it.
    if (index < 0 || index > 2) return;
    const FileBrowser::Selection selections[3] = {FileBrowser::Selection::All, FileBrowser::Selection::None,
                                                  FileBrowser::Selection::Invert};
    browser_->selectFiles(selections[index]);
}

JoinListWidget* JoinPage::sideList(int side) const {
    // Any side other than 0 or 1 gives null, and every caller that uses it returns quietly on
    // null.
    return side == 0 || side == 1 ? lists_[static_cast<std::size_t>(side)] : nullptr;
}

void JoinPage::JoinRemoveButton_Click(int index) {
    JoinListWidget* list = sideList(index);
    if (!list) return;
    const QList<int> selected = list->selectedRows();
    if (selected.isEmpty()) {
        prompter().message(window(), tr("No files selected."), tr("File Error"), MessageIcon::Critical);
        return;
    }
    if (!prompter().askYesNo(window(), tr("Remove %1 file(s) from the Files list?").arg(selected.size()), tr("Remove"),
                             MessageIcon::Question))
        return;
    // Walking from the last row down keeps the rows not yet visited at their numbers; a forward
    // walk would skip the row that follows each removed one.
    for (int row = list->rowCount() - 1; row >= 0; --row)
        if (list->topLevelItem(row)->isSelected()) list->removeRow(row);
}

namespace {
// Moves the selected row of `list` by `step` (-1 up, 1 down) when there is room.
void moveSelectedRow(QWidget* owner, JoinListWidget* list, int step) {
    // selectedRow prefers the current row, so with several rows selected only that one moves.
    const int row = list->selectedRow();
    if (row < 0) {
        prompter().messageOkCancel(owner, JoinPage::tr("No File Selected."), JoinPage::tr("File Error"),
                                   MessageIcon::Critical);
    } else {
        const int target = row + step;
        // Moving up from the top row or down from the bottom row changes nothing, but focus still
        // goes back to the list.
        if (target >= 0 && target < list->rowCount()) {
            const QString key = list->keyAt(row);
            const QString text = list->textAt(row);
            // After the removal, target is already the right insert position in both directions.
            // Moving row 3 down gives target 4: the old row 4 slides up to 3, and inserting before
            // row 4 puts the moved row just after it.
            list->removeRow(row);
            list->insertRow(target, key, text, text);
            list->clearDropHighlight();
            list->selectOnly(target);
        }
    }
    list->setFocus();
}
}  // namespace

void JoinPage::MoveChannelUp(int index) {
    if (JoinListWidget* list = sideList(index)) moveSelectedRow(window(), list, -1);
}

void JoinPage::MoveChannelDown(int index) {
    if (JoinListWidget* list = sideList(index)) moveSelectedRow(window(), list, 1);
}

void JoinPage::SwapButton_Click() {
    JoinListWidget* left = lists_[0];
    JoinListWidget* right = lists_[1];
    if (left->rowCount() == 0 && right->rowCount() == 0) {
        prompter().message(window(), tr("No files are available for swapping."), tr("Swap Error"),
                           MessageIcon::Critical);
        return;
    }
    if (left->rowCount() != right->rowCount()) {
        prompter().message(window(), tr("Cannot swap files.  The number of Left and Right channel files do not match."),
                           tr("Swap Error"), MessageIcon::Critical);
        return;
    }
    if (!prompter().askYesNo(window(),
                             tr("You are about to swap the listed Left and Right Channel files.\n"
                                "Are you sure you wish to proceed?"),
                             vantrel::kApplicationTitle, MessageIcon::None))
        return;
    const std::vector<JoinRow> wasLeft = rowsOf(*left);
    const std::vector<JoinRow> wasRight = rowsOf(*right);
    left->clearRows();
    right->clearRows();
    for (const JoinRow& row : wasRight) left->appendRow(row.key, row.text);
    for (const JoinRow& row : wasLeft) right->appendRow(row.key, row.text);
    left->viewport()->update();
    right->viewport()->update();
}

// No choice (-1) becomes index 0 and goes through; only file type index 2 is refused.
void JoinPage::MatchButton_Click() {
    const int index = std::max(0, JoinFileTypesBox()->currentIndex());
    if (index == 2) {
        prompter().message(window(),
                           tr("Only Wave (.wav) OR AIF/AIFF files can be 'matched' at any one time in this "
                              "version of %1")
                               .arg(vantrel::kApplicationTitle),
                           tr("File Type Error"), MessageIcon::Information);
        return;
    }
    emit matchRequested();
}

void JoinPage::JoinOutputDestOption_Click(int index) {
    // Only the third option (This Folder...) enables the folder field and its Browse button.
    const bool toFolder = index == 2;
    targetFolderName_->setEnabled(toFolder);
    targetFolderButton_->setEnabled(toFolder);
}

void JoinPage::JoinTargetFolderButton_Click() {
    const QString chosen =
        BrowseForFolder(tr("Please select a folder for all audio files."), targetFolderName_->text(), true);
    // An empty result leaves the typed folder as it was.
    if (!chosen.isEmpty()) targetFolderName_->setText(chosen);
}

void JoinPage::JoinAddButton_Click(int index) {
    if (JoinListWidget* list = sideList(index)) addJoinFiles(window(), *JoinFileBox(), JoinDirBox()->path(), *list);
}
