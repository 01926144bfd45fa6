#include "main_window/folder_navigation.h"

#include "common/prompter.h"
#include "main_window/drive_list_box.h"
#include "main_window/folder_list_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

struct FolderNavigation {
    Q_DECLARE_TR_FUNCTIONS(FolderNavigation)
};

// Puts the drive list on the volume of `folder` without running its change handler.
void showDriveOf(DriveListBox& drives, const QString& folder) {
    const QSignalBlocker quiet(&drives);
    drives.setDrive(folder);
}

}  // namespace

void changeDrive(QWidget* parent, DriveListBox& drives, FolderListBox& folders) {
    const QString remembered = folders.path();
    const QString drive = drives.drive();
    if (folders.setPath(drive)) return;
    prompter().message(parent, FolderNavigation::tr("Cannot Access Drive %1").arg(drive), FolderNavigation::tr("Error"),
                       MessageIcon::Critical);
    if (!remembered.isEmpty() && folders.setPath(remembered)) {
        showDriveOf(drives, remembered);
        return;
    }
    folders.setPath(QStringLiteral("/"));
    showDriveOf(drives, folders.path());
}

void openClickedFolder(DriveListBox& drives, FolderListBox& folders, int row) {
    const QString clicked = folders.entryPath(row);
    folders.refresh();
    QApplication::processEvents();
    if (!clicked.isEmpty() && folders.setPath(clicked)) return;
    if (folders.setPath(drives.drive())) return;
    folders.setPath(QStringLiteral("/"));
    showDriveOf(drives, folders.path());
}

void placeBrowser(DriveListBox& drives, FolderListBox& folders, const QString& folder) {
    // A folder that cannot be opened leaves both lists as they are.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) return;
    // The drive list only shows the folder's volume here: its change handler would first open the
    // volume's root, which may be unreadable and would report it.
    if (!folders.setPath(folder)) return;
    showDriveOf(drives, folders.path());
}
