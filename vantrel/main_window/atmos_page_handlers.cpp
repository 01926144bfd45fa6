// The Atmos page's handlers.
#include "main_window/atmos_page.h"

#include "common/batch_paths.h"
#include "common/path_text.h"
#include "main_window/drive_list_box.h"
#include "main_window/file_browser.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {
// completeBaseName drops only the last suffix, so "mix.final.wav" gives "mix.final". With nothing
// selected the result is empty.
QString baseNameOfSelected(const FileListBox* files) {
    const QList<QListWidgetItem*> chosen = files->selectedItems();
    return chosen.isEmpty() ? QString() : QFileInfo(chosen.first()->text()).completeBaseName();
}

// The chosen entry's full path, or an empty text when no entry is selected.
QString chosenPath(const FileListBox* files) {
    const QList<QListWidgetItem*> chosen = files->selectedItems();
    if (chosen.isEmpty()) return QString();
    // The result is the list's folder, passed through batch_paths::withSeparator, followed by the
    // entry's text.
    return batch_paths::withSeparator(files->path()) + chosen.first()->text();
}
}  // namespace

// With the tether on, the standard browser follows the BWF-ADM folder. The output folder text
// follows only while the BWF-ADM output check is on.
void AtmosPage::BWFADMFolderList_Change(const QString& path) {
    if (tetherCheck_->isChecked()) standardBrowser_->showFolder(path);
    if (useForOutput_[0]->isChecked()) outputFolder_->setText(path);
}

void AtmosPage::StandardFolderList_Change(const QString& path) {
    if (useForOutput_[1]->isChecked()) outputFolder_->setText(path);
}

void AtmosPage::BWFADMFileList_Click() {
    const QString path = chosenPath(BWFADMFileList());
    if (path.isEmpty()) return;  // a refreshed list keeps the file chosen before
    admChosen_->setText(path);
    SetFileName();
}

void AtmosPage::StandardFileList_Click() {
    const QString path = chosenPath(StandardFileList());
    if (path.isEmpty()) return;
    standardChosen_->setText(path);
    SetFileName();
}

// The name joins both selected base names with " - ", so "scene.wav" and "stems.wav" give "scene -
// stems". When one list has no selection, that side is empty, giving for example "scene - ". The
// name comes from the list selections, not from the chosen boxes.
void AtmosPage::SetFileName() {
    outputFile_->setText(baseNameOfSelected(BWFADMFileList()) + QStringLiteral(" - ") +
                         baseNameOfSelected(StandardFileList()));
}

// When tethering with the standard output check on, the output role moves to the BWF-ADM check,
// because the standard check is disabled just below. Checking slot 0 emits toggled, which runs
// UseForOutputCheck_Click(0) and sets the output folder to the BWF-ADM path.
void AtmosPage::TetherCheck_Click() {
    const bool tethered = tetherCheck_->isChecked();
    if (tethered) {
        if (useForOutput_[1]->isChecked()) {
            useForOutput_[1]->setChecked(false);
            useForOutput_[0]->setChecked(true);
        }
        // The standard browser jumps to the BWF-ADM folder at once, rather than waiting for the
        // next folder change.
        standardBrowser_->showFolder(BWFADMFolderList()->path());
    }
    useForOutput_[1]->setEnabled(!tethered);
    StandardDriveList()->setEnabled(!tethered);
    StandardFolderList()->setEnabled(!tethered);
}

// Only the check that was just turned on clears the other one. Turning a check off leaves the
// folder text as it is and only shows the browse button.
void AtmosPage::UseForOutputCheck_Click(int index) {
    if (index == 0 && useForOutput_[0]->isChecked()) {
        useForOutput_[1]->setChecked(false);
        outputFolder_->setText(BWFADMFolderList()->path());
    } else if (index == 1 && useForOutput_[1]->isChecked()) {
        useForOutput_[0]->setChecked(false);
        outputFolder_->setText(StandardFolderList()->path());
    }
    outputFolderButton_->setVisible(!useForOutput_[0]->isChecked() && !useForOutput_[1]->isChecked());
}

// The browse dialog starts in the current folder when no output folder is set yet. A cancelled
// dialog returns empty text, and the previous folder is kept.
void AtmosPage::OutputFolderButton_Click() {
    const QString remembered = outputFolder_->text();
    const QString chosen = BrowseForFolder(tr("Please select an output folder."),
                                           remembered.isEmpty() ? QDir::currentPath() : remembered, true);
    outputFolder_->setText(chosen.isEmpty() ? remembered : chosen);
}
