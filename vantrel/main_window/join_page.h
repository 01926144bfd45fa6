// The Join tab page: the source browser, the two ordered channel lists with their buttons, and the
// output options. The page owns its controls; the accessors carry the controls' object names.
#pragma once

#include "common/page_jobs.h"

#include <QGroupBox>
#include <QStringList>
#include <array>

class DriveListBox;
class FileBrowser;
class FileListBox;
class FolderListBox;
class JoinListWidget;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class JoinPage : public QGroupBox {
    Q_OBJECT
public:
    explicit JoinPage(QWidget* parent);

    FileBrowser& browser() const { return *browser_; }
    DriveListBox* JoinDriveBox() const;
    FolderListBox* JoinDirBox() const;
    FileListBox* JoinFileBox() const;
    QComboBox* JoinFileTypesBox() const;
    const std::array<QPushButton*, 3>& JoinSelectButton() const { return selectButtons_; }
    const std::array<QPushButton*, 2>& JoinAddButton() const { return addButtons_; }
    QPushButton* MatchButton() const { return matchButton_; }
    // 0 left, 1 right
    const std::array<JoinListWidget*, 2>& JoinChannelFiles() const { return lists_; }
    const std::array<QPushButton*, 2>& JoinRemoveButton() const { return removeButtons_; }
    const std::array<QPushButton*, 2>& UpButton() const { return upButtons_; }
    QPushButton* DownLeft() const { return downButtons_[0]; }
    QPushButton* DownRight() const { return downButtons_[1]; }
    QPushButton* SwapButton() const { return swapButton_; }
    const std::array<QRadioButton*, 2>& TimeCodeOption() const { return timecodeOptions_; }
    const std::array<QRadioButton*, 3>& ChannelNameOption() const { return nameOptions_; }
    const std::array<QRadioButton*, 3>& JoinOutputDestOption() const { return destinationOptions_; }
    QLineEdit* JoinTargetFolderName() const { return targetFolderName_; }
    QPushButton* JoinTargetFolderButton() const { return targetFolderButton_; }
    // The 200 ms auto-scroll of the two lists.
    const std::array<QTimer*, 2>& ScrollTimer() const { return scrollTimers_; }

    // The tab's job: the keys of both lists in their order and the output options.
    JoinOptions options() const;
    // Replaces both lists with these files (key = full path, text = file name); row k of each is
    // pair k.
    void setPairs(const QStringList& leftPaths, const QStringList& rightPaths);

    // Applies the enable states that follow from the options (after the settings load).
    void applyStates();
    void JoinAddButton_Click(int index);
    void JoinSelectButton_Click(int index);
    void JoinRemoveButton_Click(int index);
    void MoveChannelUp(int index);
    void MoveChannelDown(int index);
    void SwapButton_Click();
    void MatchButton_Click();
    void JoinOutputDestOption_Click(int index);
    void JoinTargetFolderButton_Click();
    // The pointer left the lists for a tab page: both auto-scroll timers stop.
    void stopScrolling();

signals:
    // Match L/R with a file type that can be matched: the owner shows the Match dialog.
    void matchRequested();

private:
    void build();
    void connectHandlers();
    // The list of a side as the handlers number it (0 left, 1 right); null for any other number.
    JoinListWidget* sideList(int side) const;

    FileBrowser* browser_ = nullptr;
    std::array<QPushButton*, 3> selectButtons_{};
    std::array<QPushButton*, 2> addButtons_{};
    QPushButton* matchButton_ = nullptr;
    std::array<JoinListWidget*, 2> lists_{};
    std::array<QPushButton*, 2> removeButtons_{};
    std::array<QPushButton*, 2> upButtons_{};
    std::array<QPushButton*, 2> downButtons_{};
    QPushButton* swapButton_ = nullptr;
    std::array<QRadioButton*, 2> timecodeOptions_{};
    std::array<QRadioButton*, 3> nameOptions_{};
    std::array<QRadioButton*, 3> destinationOptions_{};
    QLineEdit* targetFolderName_ = nullptr;
    QPushButton* targetFolderButton_ = nullptr;
    std::array<QTimer*, 2> scrollTimers_{};
};
