#include "main_window/join_page.h"

#include "main_window/add_files.h"
#include "main_window/drive_list_box.h"
#include "main_window/file_browser.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"
#include "main_window/join_list_widget.h"
#include "main_window/page_parts.h"
#include "main_window/tab_event_hooks.h"
#include "main_window/twips.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

JoinPage::JoinPage(QWidget* parent) : QGroupBox(QStringLiteral("Join"), parent) {
    build();
    connectHandlers();
}

DriveListBox* JoinPage::JoinDriveBox() const { return browser_->drives(); }
FolderListBox* JoinPage::JoinDirBox() const { return browser_->folders(); }
FileListBox* JoinPage::JoinFileBox() const { return browser_->files(); }
QComboBox* JoinPage::JoinFileTypesBox() const { return browser_->types(); }

void JoinPage::build() {
    auto* grid = new QGridLayout(this);

    browser_ = new FileBrowser(this, {.drives = QStringLiteral("JoinDriveBox"),
                                      .folders = QStringLiteral("JoinDirBox"),
                                      .files = QStringLiteral("JoinFileBox"),
                                      .types = QStringLiteral("JoinFileTypesBox"),
                                      .dragFiles = true});
    auto* browser = new QVBoxLayout;
    browser->addWidget(labelled(QStringLiteral("Drive"), JoinDriveBox(), this));
    browser->addWidget(labelled(QStringLiteral("Folder"), JoinDirBox(), this), 1);
    browser->addWidget(labelled(QStringLiteral("Available Files"), JoinFileBox(), this), 1);
    browser->addWidget(selectFrame(this, selectButtons_.data()));
    browser->addWidget(labelled(QStringLiteral("File Type"), JoinFileTypesBox(), this));
    grid->addWidget(browserColumn(browser, this, twipsToPixelsX(*this, BrowserWidth)), 0, 0, 2, 1);

    addButtons_[0] = captionedButton(QStringLiteral("Add &Left"), this);
    addButtons_[1] = captionedButton(QStringLiteral("Add &Right"), this);
    matchButton_ = captionedButton(QStringLiteral("&Match L/R"), this);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(addButtons_[0]);
    middle->addWidget(addButtons_[1]);
    middle->addWidget(matchButton_);
    middle->addStretch();
    grid->addLayout(middle, 0, 1);

    // Each list over its own Remove, Up and Down; Swap between the two groups.
    auto* lists = new QGridLayout;
    const QString removeCaption[2] = {QStringLiteral("Re&move"), QStringLiteral("Remo&ve")};
    const QString upCaption[2] = {QStringLiteral("&Up"), QStringLiteral("U&p")};
    std::array<QHBoxLayout*, 2> listButtons{new QHBoxLayout, new QHBoxLayout};
    for (int i = 0; i < 2; ++i) {
        lists_[i] = new JoinListWidget(i, this);
        lists_[i]->header()->setStretchLastSection(false);
        lists_[i]->setColumnWidth(0, twipsToPixelsX(*this, 2450));
        removeButtons_[i] = captionedButton(removeCaption[i], this);
        upButtons_[i] = captionedButton(upCaption[i], this);
        scrollTimers_[i] = new QTimer(this);
        scrollTimers_[i]->setInterval(200);
    }
    downButtons_[0] = captionedButton(QStringLiteral("&Down"), this);
    downButtons_[1] = captionedButton(QStringLiteral("Do&wn"), this);
    swapButton_ = captionedButton(QStringLiteral("<< S&wap >>"), this);
    for (int i = 0; i < 2; ++i) {
        for (QPushButton* b : {removeButtons_[i], upButtons_[i], downButtons_[i]}) listButtons[i]->addWidget(b);
        lists->addWidget(lists_[i], 0, 2 * i);
        lists->addLayout(listButtons[i], 1, 2 * i);
        lists->setColumnStretch(2 * i, 1);
    }
    lists->addWidget(swapButton_, 1, 1);
    lists->setRowStretch(0, 1);
    grid->addLayout(lists, 0, 2);

    auto* output = new QGroupBox(QStringLiteral("Output Settings"), this);
    auto* outputRow = new QHBoxLayout(output);
    auto* timecode = new QGroupBox(QStringLiteral("Keep Timecode Information from..."), output);
    // The two option frames stack, their options in a row, so the three frames fit the window's
    // starting width with their whole titles.
    auto* timecodeColumn = new QHBoxLayout(timecode);
    timecodeOptions_[0] = new QRadioButton(QStringLiteral("Left Channel"), timecode);
    timecodeOptions_[1] = new QRadioButton(QStringLiteral("Right Channel"), timecode);
    for (auto* option : timecodeOptions_) timecodeColumn->addWidget(option);
    auto* naming = new QGroupBox(QStringLiteral("Use the name from the following as the Output File Name..."), output);
    auto* namingColumn = new QHBoxLayout(naming);
    nameOptions_[0] = new QRadioButton(QStringLiteral("Left Channel"), naming);
    nameOptions_[1] = new QRadioButton(QStringLiteral("Right Channel"), naming);
    nameOptions_[2] = new QRadioButton(QStringLiteral("Both (Left+Right)"), naming);
    for (auto* option : nameOptions_) namingColumn->addWidget(option);
    auto* destination = new QGroupBox(QStringLiteral("Send Output to..."), output);
    auto* destinationGrid = new QGridLayout(destination);
    destinationOptions_[0] = new QRadioButton(QStringLiteral("Original Left Channel Source Folder(s)"), destination);
    destinationOptions_[1] = new QRadioButton(QStringLiteral("Original Right Channel Source Folder(s)"), destination);
    destinationOptions_[2] = new QRadioButton(QStringLiteral("This Folder..."), destination);
    targetFolderName_ = new QLineEdit(destination);
    targetFolderName_->setToolTip(QStringLiteral("Enter a valid folder name"));
    targetFolderButton_ = folderButton(destination, QStringLiteral("Browse for a specific target folder"));
    for (int i = 0; i < 3; ++i) destinationGrid->addWidget(destinationOptions_[i], i, 0, 1, 2);
    destinationGrid->addWidget(targetFolderName_, 3, 0);
    destinationGrid->addWidget(targetFolderButton_, 3, 1);
    for (auto* options : {timecodeColumn, namingColumn}) options->addStretch(1);
    narrowMargins({outputRow, timecodeColumn, namingColumn, destinationGrid}, twipsToPixelsX(*this, 90));
    auto* optionColumn = new QVBoxLayout;
    optionColumn->addWidget(timecode);
    optionColumn->addWidget(naming);
    outputRow->addLayout(optionColumn, 1);
    outputRow->addWidget(destination, 1);
    // Under the Add buttons as well: the frames' whole titles need the width.
    grid->addWidget(output, 1, 1, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(0, 1);

    auto name = [](QObject* control, const QString& base, int index) {
        control->setObjectName(index < 0 ? base : base + QString::number(index));
    };
    for (int i = 0; i < 3; ++i) {
        name(selectButtons_[i], QStringLiteral("JoinSelectButton"), i);
        name(nameOptions_[i], QStringLiteral("ChannelNameOption"), i);
        name(destinationOptions_[i], QStringLiteral("JoinOutputDestOption"), i);
    }
    for (int i = 0; i < 2; ++i) {
        name(addButtons_[i], QStringLiteral("JoinAddButton"), i);
        name(lists_[i], QStringLiteral("JoinChannelFiles"), i);
        name(removeButtons_[i], QStringLiteral("JoinRemoveButton"), i);
        name(upButtons_[i], QStringLiteral("UpButton"), i);
        name(timecodeOptions_[i], QStringLiteral("TimeCodeOption"), i);
        name(scrollTimers_[i], QStringLiteral("ScrollTimer"), i);
    }
    name(matchButton_, QStringLiteral("MatchButton"), -1);
    name(downButtons_[0], QStringLiteral("DownLeft"), -1);
    name(downButtons_[1], QStringLiteral("DownRight"), -1);
    name(swapButton_, QStringLiteral("SwapButton"), -1);
    name(targetFolderName_, QStringLiteral("JoinTargetFolderName"), -1);
    name(targetFolderButton_, QStringLiteral("JoinTargetFolderButton"), -1);
}

void JoinPage::connectHandlers() {
    for (int i = 0; i < static_cast<int>(selectButtons_.size()); ++i)
        connect(selectButtons_[i], &QPushButton::clicked, this, [this, i] { JoinSelectButton_Click(i); });
    for (int i = 0; i < 2; ++i) {
        JoinListWidget* list = lists_[i];
        list->setPartner(lists_[1 - i]);
        list->setScrollTimer(scrollTimers_[i]);
        connect(addButtons_[i], &QPushButton::clicked, this, [this, i] { JoinAddButton_Click(i); });
        connect(removeButtons_[i], &QPushButton::clicked, this, [this, i] { JoinRemoveButton_Click(i); });
        connect(upButtons_[i], &QPushButton::clicked, this, [this, i] { MoveChannelUp(i); });
        connect(list, &JoinListWidget::fileListDropped, this,
                [this](JoinListWidget* target) { JoinAddButton_Click(target->index()); });
        connect(list, &JoinListWidget::filesDropped, this,
                [this](JoinListWidget* target, const QMimeData* mime) { addDroppedFiles(window(), target, mime); });
    }
    connect(downButtons_[0], &QPushButton::clicked, this, [this] { MoveChannelDown(0); });
    connect(downButtons_[1], &QPushButton::clicked, this, [this] { MoveChannelDown(1); });
    connect(swapButton_, &QPushButton::clicked, this, &JoinPage::SwapButton_Click);
    connect(matchButton_, &QPushButton::clicked, this, &JoinPage::MatchButton_Click);
    for (int i = 0; i < 3; ++i)
        connect(destinationOptions_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) JoinOutputDestOption_Click(i);
        });
    selectAllOnFocus(targetFolderName_);
    connect(targetFolderButton_, &QPushButton::clicked, this, &JoinPage::JoinTargetFolderButton_Click);
}

void JoinPage::applyStates() {
    int destination = 0;
    for (int i = 0; i < 3; ++i)
        if (destinationOptions_[i]->isChecked()) destination = i;
    JoinOutputDestOption_Click(destination);
}

void JoinPage::stopScrolling() {
    for (QTimer* timer : scrollTimers_)
        if (timer) timer->stop();
}
