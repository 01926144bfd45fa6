// The folder list of a file browser: the folders from the root down to the current one, then the
// current folder's subfolders. A single click opens a folder (the tab connects itemClicked); from
// the keyboard, Up, Down and a typed letter move the highlight and Enter opens the highlighted folder.
#pragma once

#include <QListWidget>

class FolderListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FolderListBox(QWidget* parent = nullptr);

    // The current folder, without a trailing "/" except at the root.
    QString path() const { return path_; }
    // Opens `folder`; false (and nothing changes) when it is no readable folder. Emits pathChanged
    // when the folder changes.
    bool setPath(const QString& folder);
    // Lists the current folder again.
    void refresh();
    // The folder an entry stands for (empty for a row outside the list).
    QString entryPath(int row) const;
    // The row of the current folder.
    int currentFolderRow() const { return currentFolderRow_; }
    // A typed letter highlights the next folder whose name begins with it, the indentation aside.
    void keyboardSearch(const QString& search) override;

signals:
    void pathChanged(const QString& path);
    // Enter on a highlighted entry: open it as a click does.
    void openRequested(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool fill(const QString& folder);
    QString path_;
    int currentFolderRow_ = -1;
};
