/*
 * Creates a tab page's drive, folder and file lists, plus a type box when Setup names one, as
 * children of the parent widget, and connects them. Drive changes, folder clicks, Enter and
 * dropped folders go through the folder_navigation functions into the folder list. The folder
 * list's pathChanged is how a new folder reaches the file list, which is relisted before
 * folderChanged goes out. The type box only changes the file list's pattern.
 */
#include "main_window/file_browser.h"

#include "common/shared_state.h"
#include "main_window/drive_list_box.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"
#include "main_window/folder_navigation.h"
#include "main_window/tab_event_hooks.h"

#include <QApplication>
#include <QComboBox>

FileBrowser::FileBrowser(QWidget* parent, const Setup& setup)
    : QObject(parent), refreshFilesAfterOpen_(setup.refreshFilesAfterOpen) {
    drives_ = new DriveListBox(parent);
    folders_ = new FolderListBox(parent);
    files_ = new FileListBox(parent);
    drives_->setObjectName(setup.drives);
    folders_->setObjectName(setup.folders);
    files_->setObjectName(setup.files);
    if (!setup.types.isEmpty()) {
        types_ = new QComboBox(parent);
        types_->setObjectName(setup.types);
        // In the order of the file patterns.
        types_->addItems(
            {tr("Wave Files (*.wav)"), tr("AIF/AIFF Files (*.aif)"), tr("Wave and AIF/AIFF (*.wav; *.aif)")});
        // Connected after addItems, so filling the empty box, which makes its first entry current,
        // does not call typeChosen during construction.
        connect(types_, &QComboBox::currentIndexChanged, this, &FileBrowser::typeChosen);
    }

    connect(drives_, &DriveListBox::driveChanged, this,
            [this] { changeDrive(drives_->window(), *drives_, *folders_); });
    connect(folders_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openFolder(folders_->row(item)); });
    connect(folders_, &FolderListBox::openRequested, this, &FileBrowser::openFolder);
    // The file list is relisted before folderChanged is emitted, so listeners already find the new
    // folder's files.
    connect(folders_, &FolderListBox::pathChanged, this, [this](const QString& path) {
        files_->setPath(path);
        emit folderChanged(path);
        QApplication::processEvents();
    });
    acceptFolderDrops(folders_, [this](const QString& folder) { openDroppedFolder(folder); });
    if (setup.dragFiles) makeFileListDragSource(files_);
}

void FileBrowser::openFolder(int row) {
    openClickedFolder(*drives_, *folders_, row);
    // openClickedFolder ends in setPath, which emits pathChanged only when the folder differs.
    // Clicking the folder already shown therefore relists nothing by itself, and this refresh is
    // what picks up entries added since.
    if (refreshFilesAfterOpen_)
        files_->refresh();
    else
        folders_->refresh();
}

void FileBrowser::showFolder(const QString& folder) {
    drives_->setDrive(folder);
    folders_->setPath(folder);
}

void FileBrowser::place(const QString& folder) { placeBrowser(*drives_, *folders_, folder); }

void FileBrowser::openDroppedFolder(const QString& folder) {
    folders_->window()->activateWindow();
    showFolder(folder);
    openFolder(folders_->currentFolderRow());
}

void FileBrowser::typeChosen() {
    const int index = types_->currentIndex();
    if (vantrel::isFileTypeIndex(index)) files_->setPattern(vantrel::filePatternAt(index));
}

void FileBrowser::selectFiles(Selection selection) {
    for (int i = 0; i < files_->count(); ++i) {
        QListWidgetItem* entry = files_->item(i);
        // Invert flips each entry on its own, so with rows 0 and 2 of 3 selected, only row 1 ends
        // up selected.
        entry->setSelected(selection == Selection::All    ? true
                           : selection == Selection::None ? false
                                                          : !entry->isSelected());
    }
}
