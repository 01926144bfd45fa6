// The Split tab: source browser, Selected Files list with its check marks, naming and destination.
#include "main_window/main_window.h"

#include "common/path_text.h"
#include "common/prompter.h"
#include "common/shared_state.h"
#include "main_window/folder_navigation.h"
#include "main_window/split_tab_naming.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

// Same naming caption as the Split page builds: a missing current separator row falls back to a
// dot, and letters are upper case unless the first channel option is checked.
void MainWindow::SetExample() {
    const QListWidgetItem* chosen = SplitSeparatorListBox->currentItem();
    const QChar separator = splitSeparatorOf(chosen ? chosen->text() : QString());
    OutputFileExample->setText(splitNamingExample(separator, !SplitFileChannelOption[0]->isChecked()));
}

// The drive box change is passed on together with the folder list so that both follow the new
// drive.
void MainWindow::SplitDriveBox_Change() { changeDrive(this, *SplitDriveBox, *SplitDirBox); }

// The file box follows every path change of the folder list.
void MainWindow::SplitDirBox_Change(const QString& path) {
    SplitFileBox->setPath(path);
    // Runs pending events so the refilled file list is drawn before control returns.
    QApplication::processEvents();
}

// Opens the clicked folder row, then reloads the file box, which may already hold entries from the
// previous folder.
void MainWindow::SplitDirBox_Click(int row) {
    openClickedFolder(*SplitDriveBox, *SplitDirBox, row);
    SplitFileBox->refresh();
}

void MainWindow::SplitFileTypesBox_Click() {
    const int index = SplitFileTypesBox->currentIndex();
    // The bounds check covers an index of -1, which a combo box reports when no item is current,
    // and any index past the pattern table, leaving the pattern unchanged.
    if (index >= 0 && index < static_cast<int>(vantrel::FilePatterns.size()))
        SplitFileBox->setPattern(vantrel::FilePatterns[index]);
}

void MainWindow::SplitOutputDestOption_Click(int index) {
    const bool toFolder = index == 1;
    SplitTargetFolderName->setEnabled(toFolder);
    SplitTargetFolderButton->setEnabled(toFolder);
}

void MainWindow::SplitSelectButton_Click(int index) {
    switch (index) {
    case 0:
    case 1:
    case 2:
        for (int i = 0; i < SplitFileBox->count(); ++i) {
            QListWidgetItem* entry = SplitFileBox->item(i);
            // Index 0 selects every entry, 1 clears every entry and 2 flips each entry's own
            // state, all in the single loop.
            entry->setSelected(index == 0 ? true : index == 1 ? false : !entry->isSelected());
        }
        break;
    case 3: SelectedFiles->checkAll(true); break;
    case 4: SelectedFiles->checkAll(false); break;
    case 5: SelectedFiles->invertChecks(); break;
    default: break;
    }
}

// A click on a row's text: the selection is cleared first so this row ends up alone, then its
// check mark flips.
void MainWindow::CheckFile(int row) {
    QTreeWidgetItem* item = SelectedFiles->topLevelItem(row);
    if (!item) return;
    SelectedFiles->clearSelection();
    SelectedFiles->setChecked(row, !SelectedFiles->isChecked(row));
    SelectedFiles->setCurrentItem(item);
    item->setSelected(true);
    QApplication::processEvents();
}

// A click on a row's check box only moves the current row and selection; the check has already
// changed.
void MainWindow::SelectedFiles_ItemCheck(int row) {
    if (QTreeWidgetItem* item = SelectedFiles->topLevelItem(row)) {
        SelectedFiles->setCurrentItem(item);
        item->setSelected(true);
    }
    QApplication::processEvents();
}

void MainWindow::SplitRemoveButton_Click() {
    // The count is of checked rows; with none the error box is shown and nothing is removed.
    const int marked = SelectedFiles->checkedCount();
    if (marked == 0) {
        prompter().message(this, QStringLiteral("No files selected."), QStringLiteral("File Error"), MessageIcon::Critical);
        return;
    }
    if (!prompter().askYesNo(this,
                             QStringLiteral("Remove %1 file(s) from the Selected Files list?").arg(marked),
                             QStringLiteral("Remove"), MessageIcon::Question))
        return;
    SelectedFiles->removeChecked();
}

void MainWindow::SplitTargetFolderButton_Click() {
    const QString chosen = BrowseForFolder(QStringLiteral("Please select a folder for all audio files."),
                                           SplitTargetFolderName->text(), true);
    // A cancelled browse returns an empty string, which keeps the typed folder.
    if (!chosen.isEmpty()) SplitTargetFolderName->setText(chosen);
}
