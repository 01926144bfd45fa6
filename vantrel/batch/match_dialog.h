// The Match dialog: pairs the mono files of a folder and fills the Join lists.
#pragma once

#include "batch/match_pairing.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class MainWindow;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Shows the modal Match dialog; on Accept the Join lists of `owner` are replaced.
void showMatchDialog(MainWindow& owner);

class MatchDialog : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QString shownFolder;    // the Join tab's folder list path, shown in SrcFolderName
        QString filesFolder;    // the folder of the Join file list
        QStringList fileNames;  // every entry of the Join file list, in order
        QString joinFolder;     // the folder list path the Join rows are keyed under
        // Replaces both Join lists with rows (key = full path, text = name).
        std::function<void(const QStringList& leftKeys, const QStringList& leftNames, const QStringList& rightKeys,
                           const QStringList& rightNames)>
            replaceJoinLists;
    };
    MatchDialog(Setup setup, QWidget* parent);

    QLabel* DescriptionLabel = nullptr;
    QLineEdit* SrcFolderName = nullptr;
    QListWidget* LeftList = nullptr;
    QListWidget* RightList = nullptr;
    QPushButton* MatchButton = nullptr;
    QPushButton* AcceptButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void FillLeftBox();
    void MatchButton_Click();
    void AcceptButton_Click();

private:
    void followSelection(QListWidget* from, QListWidget* to);

    Setup setup_;
    std::vector<MatchFileInfo> records_;
    bool following_ = false;  // one per entry of LeftList before the pairing
};
