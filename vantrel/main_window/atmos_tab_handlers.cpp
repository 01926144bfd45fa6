// The Atmos tab: the BWF-ADM and standard WAV browsers, the tether between them, the output folder
// and the proposed output name.
#include "main_window/main_window.h"

#include "common/path_text.h"
#include "main_window/folder_navigation.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Both names are empty when nothing is selected, because completeBaseName of "x.y.wav" keeps
// "x.y".
QString baseNameOfSelected(const FileListBox* files) {
    const QList<QListWidgetItem*> chosen = files->selectedItems();
    return chosen.isEmpty() ? QString() : QFileInfo(chosen.first()->text()).completeBaseName();
}

// The chosen entry's full path, or an empty text when no entry is selected.
QString chosenPath(const FileListBox* files) {
    const QList<QListWidgetItem*> chosen = files->selectedItems();
    // The path is the list's folder passed through AddBackslash, followed by the entry's text. The
    // result is empty text when no entry is selected.
    return chosen.isEmpty() ? QString() : AddBackslash(files->path()) + chosen.first()->text();
}
}  // namespace

// The drive change goes to changeDrive together with the matching folder list.
void MainWindow::BWFADMDriveList_Change() { changeDrive(this, *BWFADMDriveList, *BWFADMFolderList); }

void MainWindow::StandardDriveList_Change() { changeDrive(this, *StandardDriveList, *StandardFolderList); }

// After openClickedFolder acts on the clicked row, the folder list is listed again.
void MainWindow::BWFADMFolderList_Click(int row) {
    openClickedFolder(*BWFADMDriveList, *BWFADMFolderList, row);
    BWFADMFolderList->refresh();
}

void MainWindow::StandardFolderList_Click(int row) {
    openClickedFolder(*StandardDriveList, *StandardFolderList, row);
    StandardFolderList->refresh();
}

// The file list follows the folder first. With the tether on, the drive list is set before the
// folder list, so the drive shown is the volume that holds the new path.
void MainWindow::BWFADMFolderList_Change(const QString& path) {
    BWFADMFileList->setPath(path);
    if (TetherCheck->isChecked()) {
        // setDrive picks the deepest listed mount point that holds the path.
        StandardDriveList->setDrive(path);
        StandardFolderList->setPath(path);
    }
    if (UseForOutputCheck[0]->isChecked()) OutputFolderText->setText(path);
    // Pending events, such as repaints of the lists just changed, run before the handler returns.
    QApplication::processEvents();
}

void MainWindow::StandardFolderList_Change(const QString& path) {
    StandardFileList->setPath(path);
    if (UseForOutputCheck[1]->isChecked()) OutputFolderText->setText(path);
    QApplication::processEvents();
}

void MainWindow::BWFADMFileList_Click() {
    const QString path = chosenPath(BWFADMFileList);
    if (path.isEmpty()) return;  // a refreshed list keeps the file chosen before
    BWFADMSelectedFileText->setText(path);
    SetFileName();
}

void MainWindow::StandardFileList_Click() {
    const QString path = chosenPath(StandardFileList);
    if (path.isEmpty()) return;
    StandardSelectedFileText->setText(path);
    SetFileName();
}

// The proposed name is "<BWF-ADM base> - <standard base>", for example "scene - stems". It is
// taken from the list selections and overwrites whatever was typed.
void MainWindow::SetFileName() {
    OutputFileText->setText(baseNameOfSelected(BWFADMFileList) + QStringLiteral(" - ") +
                            baseNameOfSelected(StandardFileList));
}

// Checking slot 0 emits toggled, which also sets the output folder text to the BWF-ADM folder. The
// standard drive and folder lists are disabled while tethered, so the standard side can only
// follow.
void MainWindow::TetherCheck_Click() {
    const bool tethered = TetherCheck->isChecked();
    if (tethered) {
        if (UseForOutputCheck[1]->isChecked()) {
            UseForOutputCheck[1]->setChecked(false);
            UseForOutputCheck[0]->setChecked(true);
        }
        StandardDriveList->setDrive(BWFADMFolderList->path());
        StandardFolderList->setPath(BWFADMFolderList->path());
    }
    UseForOutputCheck[1]->setEnabled(!tethered);
    StandardDriveList->setEnabled(!tethered);
    StandardFolderList->setEnabled(!tethered);
}

// Only turning a check on clears the other one and fills the folder text. Turning one off only
// shows the browse button.
void MainWindow::UseForOutputCheck_Click(int index) {
    if (index == 0 && UseForOutputCheck[0]->isChecked()) {
        UseForOutputCheck[1]->setChecked(false);
        OutputFolderText->setText(BWFADMFolderList->path());
    } else if (index == 1 && UseForOutputCheck[1]->isChecked()) {
        UseForOutputCheck[0]->setChecked(false);
        OutputFolderText->setText(StandardFolderList->path());
    }
    OutputFolderButton->setVisible(!UseForOutputCheck[0]->isChecked() && !UseForOutputCheck[1]->isChecked());
}

// Cancelling the dialog gives empty text, and the remembered folder is put back.
void MainWindow::OutputFolderButton_Click() {
    const QString remembered = OutputFolderText->text();
    const QString chosen = BrowseForFolder(QStringLiteral("Please select an output folder."),
                                           remembered.isEmpty() ? QDir::currentPath() : remembered, true);
    OutputFolderText->setText(chosen.isEmpty() ? remembered : chosen);
}
