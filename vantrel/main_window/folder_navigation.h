// The drive change and folder click of the four file browsers. A failed change falls back to the
// place the list showed before, once, and then to "/": it never retries without end.
#pragma once

#include <QString>

class QWidget;
class DriveListBox;
class FolderListBox;

// The drive list has just changed: open its drive, or report "Cannot Access Drive " and go back.
void changeDrive(QWidget* parent, DriveListBox& drives, FolderListBox& folders);

// A folder entry was clicked: open it, else the root of the chosen drive, else "/".
void openClickedFolder(DriveListBox& drives, FolderListBox& folders, int row);

// Start-up placement: the folder, and its volume in the drive list; a folder that cannot be opened
// leaves the lists where they were, without a message.
void placeBrowser(DriveListBox& drives, FolderListBox& folders, const QString& folder);
