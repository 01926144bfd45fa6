// The tab pages' handlers: the first, minimal set. The tab pages' own files take these over.
#include "main_window/main_window.h"

#include "common/shared_state.h"
#include "main_window/folder_navigation.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

void MainWindow::connectTabHandlers() {
    auto follow = [this](FolderListBox* folders, FileListBox* files) {
        connect(folders, &FolderListBox::pathChanged, this, [files](const QString& path) { files->setPath(path); });
    };
    follow(SplitDirBox, SplitFileBox);
    follow(JoinDirBox, JoinFileBox);
    follow(BWFADMFolderList, BWFADMFileList);
    follow(StandardFolderList, StandardFileList);
    connect(SplitFileTypesBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < 3) SplitFileBox->setPattern(vantrel::FilePatterns[index]);
    });
    connect(JoinFileTypesBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < 3) JoinFileBox->setPattern(vantrel::FilePatterns[index]);
    });
    for (auto* option : SplitFileChannelOption) connect(option, &QRadioButton::toggled, this, &MainWindow::SetExample);
    connect(SplitSeparatorListBox, &QListWidget::currentRowChanged, this, &MainWindow::SetExample);
}

void MainWindow::applyTabStates() {}

void MainWindow::SetExample() {
    const QListWidgetItem* chosen = SplitSeparatorListBox->currentItem();
    const QString separator = chosen ? chosen->text().left(1) : QString();
    const bool lower = SplitFileChannelOption[0]->isChecked();
    const QString left = lower ? QStringLiteral("l") : QStringLiteral("L");
    const QString right = lower ? QStringLiteral("r") : QStringLiteral("R");
    OutputFileExample->setText(QStringLiteral("Examples---- Left: wavefile") + separator + left +
                               QStringLiteral(".wav ---- Right: wavefile") + separator + right + QStringLiteral(".wav"));
}
