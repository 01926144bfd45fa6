// The Split tab page: the source browser, the Selected Files list with its check marks, the naming
// of the outputs and their destination. The page owns its controls; the accessors carry the
// controls' object names.
#pragma once

#include "common/page_jobs.h"

#include <QGroupBox>
#include <array>

class DriveListBox;
class FileBrowser;
class FileListBox;
class FolderListBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class SelectedFilesView;

class SplitPage : public QGroupBox {
    Q_OBJECT
public:
    explicit SplitPage(QWidget* parent);

    FileBrowser& browser() const { return *browser_; }
    DriveListBox* SplitDriveBox() const;
    FolderListBox* SplitDirBox() const;
    FileListBox* SplitFileBox() const;
    QComboBox* SplitFileTypesBox() const;
    // 0-2 select in the file list, 3-5 set the check marks of the Selected Files list.
    const std::array<QPushButton*, 6>& SplitSelectButton() const { return selectButtons_; }
    QPushButton* SplitAddButton() const { return addButton_; }
    QPushButton* SplitRemoveButton() const { return removeButton_; }
    SelectedFilesView* SelectedFiles() const { return selectedFiles_; }
    QCheckBox* SwapChannelCheck() const { return swapCheck_; }
    const std::array<QRadioButton*, 2>& SplitFileChannelOption() const { return letterOptions_; }
    QListWidget* SplitSeparatorListBox() const { return separatorList_; }
    QLabel* OutputFileExample() const { return example_; }
    const std::array<QRadioButton*, 2>& SplitOutputDestOption() const { return destinationOptions_; }
    QLineEdit* SplitTargetFolderName() const { return targetFolderName_; }
    QPushButton* SplitTargetFolderButton() const { return targetFolderButton_; }

    // The tab's job: every row of the Selected Files list, checked or not, and the naming and
    // folder options.
    SplitOptions options() const;

    // Applies the enable states that follow from the options (after the settings load, since Qt
    // raises no change signal for a value that does not change).
    void applyStates();
    // The naming example.
    void SetExample();
    void SplitOutputDestOption_Click(int index);
    void SplitSelectButton_Click(int index);
    // A click on a row's text: that row alone selected, its check mark inverted.
    void CheckFile(int row);
    void SelectedFiles_ItemCheck(int row);
    void SplitAddButton_Click();
    void SplitRemoveButton_Click();
    void SplitTargetFolderButton_Click();

private:
    void build();
    void connectHandlers();

    FileBrowser* browser_ = nullptr;
    std::array<QPushButton*, 6> selectButtons_{};
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    SelectedFilesView* selectedFiles_ = nullptr;
    QCheckBox* swapCheck_ = nullptr;
    std::array<QRadioButton*, 2> letterOptions_{};
    QListWidget* separatorList_ = nullptr;
    QLabel* example_ = nullptr;
    std::array<QRadioButton*, 2> destinationOptions_{};
    QLineEdit* targetFolderName_ = nullptr;
    QPushButton* targetFolderButton_ = nullptr;
    QLabel* handIcon_ = nullptr;  // hidden: carries the hand pointer for drags
    QLabel* penIcon_ = nullptr;   // hidden: carries the pen pointer for drags
};
