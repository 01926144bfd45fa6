// The Split page's handlers.
#include "main_window/split_page.h"

#include "common/path_text.h"
#include "common/prompter.h"
#include "main_window/add_files.h"
#include "main_window/file_browser.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"
#include "main_window/selected_files_view.h"
#include "main_window/split_tab_naming.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

void SplitPage::SetExample() {
    const QListWidgetItem* chosen = separatorList_->currentItem();
    // With no current row the empty text maps to a dot, so the label reads "wavefile.l.wav" or
    // "wavefile.L.wav" until a separator row is chosen.
    const QChar separator = splitSeparatorOf(chosen ? chosen->text() : QString());
    // Letters are upper case whenever the first letter option is not checked; with a separator of
    // "_" the label then shows "wavefile_L.wav" and "wavefile_R.wav".
    example_->setText(splitNamingExample(separator, !letterOptions_[0]->isChecked()));
}

// Only index 1 (to a folder) enables the folder name box and its browse button; any other index
// disables both.
void SplitPage::SplitOutputDestOption_Click(int index) {
    const bool toFolder = index == 1;
    targetFolderName_->setEnabled(toFolder);
    targetFolderButton_->setEnabled(toFolder);
}

// Indices 0 to 2 act on the browser's file list (all, none, invert) and 3 to 5 on the check marks
// of the Selected Files list; any other index does nothing.
void SplitPage::SplitSelectButton_Click(int index) {
    switch (index) {
        case 0:
            browser_->selectFiles(FileBrowser::Selection::All);
            break;
        case 1:
            browser_->selectFiles(FileBrowser::Selection::None);
            break;
        case 2:
            browser_->selectFiles(FileBrowser::Selection::Invert);
            break;
        case 3:
            selectedFiles_->checkAll(true);
            break;
        case 4:
            selectedFiles_->checkAll(false);
            break;
        case 5:
            selectedFiles_->invertChecks();
            break;
        default:
            break;
    }
}

void SplitPage::CheckFile(int row) {
    QTreeWidgetItem* item = selectedFiles_->topLevelItem(row);
    if (!item) return;
    // The selection is cleared before the toggle so that this row ends up as the only selected
    // one.
    selectedFiles_->clearSelection();
    selectedFiles_->setChecked(row, !selectedFiles_->isChecked(row));
    selectedFiles_->setCurrentItem(item);
    item->setSelected(true);
    // Lets pending events, such as the repaint of the new check mark and selection, run before the
    // handler returns.
    QApplication::processEvents();
}

// The check mark itself is left as it is; the row only becomes current and selected.
void SplitPage::SelectedFiles_ItemCheck(int row) {
    if (QTreeWidgetItem* item = selectedFiles_->topLevelItem(row)) {
        selectedFiles_->setCurrentItem(item);
        item->setSelected(true);
    }
    QApplication::processEvents();
}

void SplitPage::SplitRemoveButton_Click() {
    // Counts checked rows, not highlighted ones: a row can be selected yet left in place.
    const int marked = selectedFiles_->checkedCount();
    if (marked == 0) {
        prompter().message(window(), tr("No files selected."), tr("File Error"), MessageIcon::Critical);
        return;
    }
    // Declining the confirmation leaves the list untouched.
    if (!prompter().askYesNo(window(), tr("Remove %1 file(s) from the Selected Files list?").arg(marked), tr("Remove"),
                             MessageIcon::Question))
        return;
    selectedFiles_->removeChecked();
}

void SplitPage::SplitTargetFolderButton_Click() {
    const QString chosen =
        BrowseForFolder(tr("Please select a folder for all audio files."), targetFolderName_->text(), true);
    // An empty result, as from a cancelled browse, keeps the folder already typed.
    if (!chosen.isEmpty()) targetFolderName_->setText(chosen);
}

void SplitPage::SplitAddButton_Click() {
    // Adds from the file box using the folder list's path, straight into the Selected Files list.
    addSplitFiles(window(), *SplitFileBox(), SplitDirBox()->path(), *selectedFiles_);
}
