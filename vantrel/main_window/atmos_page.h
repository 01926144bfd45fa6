// The Atmos tab page: the BWF-ADM and standard WAV browsers, the tether between them, the output
// folder and the proposed output name. The page owns its controls; the accessors carry the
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
class QLabel;
class QLineEdit;
class QPushButton;

class AtmosPage : public QGroupBox {
    Q_OBJECT
public:
    explicit AtmosPage(QWidget* parent);

    FileBrowser& admBrowser() const { return *admBrowser_; }
    FileBrowser& standardBrowser() const { return *standardBrowser_; }
    QGroupBox* BWFADMFrame() const { return admFrame_; }
    DriveListBox* BWFADMDriveList() const;
    FolderListBox* BWFADMFolderList() const;
    FileListBox* BWFADMFileList() const;
    QLabel* Label9() const { return admFilesLabel_; }
    QLineEdit* BWFADMSelectedFileText() const { return admChosen_; }
    QLabel* BWFADMLabel() const { return admChosenLabel_; }
    QCheckBox* TetherCheck() const { return tetherCheck_; }
    const std::array<QCheckBox*, 2>& UseForOutputCheck() const { return useForOutput_; }
    QGroupBox* StandardFrame() const { return standardFrame_; }
    DriveListBox* StandardDriveList() const;
    FolderListBox* StandardFolderList() const;
    FileListBox* StandardFileList() const;
    QLabel* Label10() const { return standardFilesLabel_; }
    QLineEdit* StandardSelectedFileText() const { return standardChosen_; }
    QLabel* StandardLabel() const { return standardChosenLabel_; }
    QGroupBox* Frame7() const { return outputFrame_; }
    QLineEdit* OutputFolderText() const { return outputFolder_; }
    QLabel* Label11() const { return outputFolderLabel_; }
    QPushButton* OutputFolderButton() const { return outputFolderButton_; }
    QLineEdit* OutputFileText() const { return outputFile_; }
    QLabel* Label12() const { return outputFileLabel_; }
    QLabel* OutputSuffixLabel() const { return outputSuffix_; }

    // The tab's job: the two chosen files, the output folder and the name as the boxes show them.
    AtmosJob job() const;

    // Applies the enable and visibility states that follow from the check boxes (after the
    // settings load).
    void applyStates();
    void BWFADMFileList_Click();
    void StandardFileList_Click();
    void TetherCheck_Click();
    void UseForOutputCheck_Click(int index);
    // Proposes the output name from the two chosen files.
    void SetFileName();
    void OutputFolderButton_Click();

private:
    void build();
    void connectHandlers();
    void BWFADMFolderList_Change(const QString& path);
    void StandardFolderList_Change(const QString& path);

    FileBrowser* admBrowser_ = nullptr;
    FileBrowser* standardBrowser_ = nullptr;
    QGroupBox* admFrame_ = nullptr;
    QLabel* admFilesLabel_ = nullptr;
    QLineEdit* admChosen_ = nullptr;
    QLabel* admChosenLabel_ = nullptr;
    QCheckBox* tetherCheck_ = nullptr;
    std::array<QCheckBox*, 2> useForOutput_{};
    QGroupBox* standardFrame_ = nullptr;
    QLabel* standardFilesLabel_ = nullptr;
    QLineEdit* standardChosen_ = nullptr;
    QLabel* standardChosenLabel_ = nullptr;
    QGroupBox* outputFrame_ = nullptr;
    QLineEdit* outputFolder_ = nullptr;
    QLabel* outputFolderLabel_ = nullptr;
    QPushButton* outputFolderButton_ = nullptr;
    QLineEdit* outputFile_ = nullptr;
    QLabel* outputFileLabel_ = nullptr;
    QLabel* outputSuffix_ = nullptr;
};
