// A file browser of a tab page: the drive list, the folder list, the file list and, on Split and
// Join, the file type box. The browser wires them to each other (a drive change opens the drive, a
// folder click opens the folder, a folder change lists its files, a type lists that type, a folder
// dropped from the desktop is opened); the page places the controls in its own layout.
#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;
class DriveListBox;
class FileListBox;
class FolderListBox;

class FileBrowser : public QObject {
    Q_OBJECT
public:
    struct Setup {
        // Object names of the controls, as the settings and tests know them; no type box when
        // `types` is empty.
        QString drives, folders, files, types;
        // Files can be dragged from the file list onto the page's lists.
        bool dragFiles = false;
        // After a folder is opened by a click, the file list (true) or the folder list is listed again.
        bool refreshFilesAfterOpen = true;
    };

    FileBrowser(QWidget* parent, const Setup& setup);

    DriveListBox* drives() const { return drives_; }
    FolderListBox* folders() const { return folders_; }
    FileListBox* files() const { return files_; }
    QComboBox* types() const { return types_; }  // null without a type box

    // The folder entry at `row` was clicked or chosen with Enter.
    void openFolder(int row);
    // Shows `folder` in the drive and folder lists.
    void showFolder(const QString& folder);
    // Start-up: shows `folder` without a message when it cannot be opened.
    void place(const QString& folder);

    enum class Selection { All, None, Invert };
    void selectFiles(Selection selection);

signals:
    // The folder list opened another folder; the file list already shows it.
    void folderChanged(const QString& path);

private:
    void openDroppedFolder(const QString& folder);
    void typeChosen();

    DriveListBox* drives_ = nullptr;
    FolderListBox* folders_ = nullptr;
    FileListBox* files_ = nullptr;
    QComboBox* types_ = nullptr;
    bool refreshFilesAfterOpen_ = true;
};
