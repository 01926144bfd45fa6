/*
 * Builds the Join tab page and wires its controls. The constructor lays out the source browser,
 * the Add and Match buttons, the two JoinListWidget lists with their Remove, Up and Down buttons
 * and the Swap button, and the output option frames. It then connects their signals to the page's
 * handlers. Each list gets the other as partner and gets its own 200 ms scroll timer; the timers
 * are created in build and handed over in connectHandlers. options() reads both lists' keys in row
 * order and the checked radio buttons into a JoinOptions. setPairs refills both lists.
 */
#include "main_window/join_page.h"

#include "common/batch_paths.h"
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
#include <cstddef>

// build must run first: connectHandlers dereferences the lists, buttons and timers that build
// creates, and would get null pointers otherwise.
JoinPage::JoinPage(QWidget* parent) : QGroupBox(tr("Join"), parent) {
    build();
    connectHandlers();
}

// These four controls are owned by the FileBrowser made in build, so calling any of them before
// build dereferences a null browser_.
DriveListBox* JoinPage::JoinDriveBox() const { return browser_->drives(); }
FolderListBox* JoinPage::JoinDirBox() const { return browser_->folders(); }
FileListBox* JoinPage::JoinFileBox() const { return browser_->files(); }
QComboBox* JoinPage::JoinFileTypesBox() const { return browser_->types(); }

void JoinPage::build() {
    auto* grid = new QGridLayout(this);

    // The browser creates its four controls under these object names, with dragFiles set on.
    browser_ = new FileBrowser(this, {.drives = QStringLiteral("JoinDriveBox"),
                                      .folders = QStringLiteral("JoinDirBox"),
                                      .files = QStringLiteral("JoinFileBox"),
                                      .types = QStringLiteral("JoinFileTypesBox"),
                                      .dragFiles = true});
    auto* browser = new QVBoxLayout;
    browser->addWidget(labelled(tr("Drive"), JoinDriveBox(), this));
    // Folder and Available Files get stretch 1 and share the spare height; Drive, the select frame
    // and File Type keep their natural height.
    browser->addWidget(labelled(tr("Folder"), JoinDirBox(), this), 1);
    browser->addWidget(labelled(tr("Available Files"), JoinFileBox(), this), 1);
    browser->addWidget(selectFrame(this, selectButtons_.data()));
    browser->addWidget(labelled(tr("File Type"), JoinFileTypesBox(), this));
    // Spans rows 0 and 1 of column 0, so the browser runs beside both the lists and the Output
    // Settings frame; its width is kBrowserWidth in twips converted to pixels.
    grid->addWidget(browserColumn(browser, this, twipsToPixelsX(*this, kBrowserWidth)), 0, 0, 2, 1);

    addButtons_[0] = captionedButton(tr("Add &Left"), this);
    addButtons_[1] = captionedButton(tr("Add &Right"), this);
    matchButton_ = captionedButton(tr("&Match L/R"), this);
    // The stretches above and below the three buttons centre them vertically in the column.
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(addButtons_[0]);
    middle->addWidget(addButtons_[1]);
    middle->addWidget(matchButton_);
    middle->addStretch();
    grid->addLayout(middle, 0, 1);

    // Each list over its own Remove, Up and Down; Swap between the two groups.
    auto* lists = new QGridLayout;
    // Each side puts its & on a different letter so the two buttons get different Alt shortcuts:
    // Alt+M and Alt+V for Remove, Alt+U and Alt+P for Up.
    const std::array<QString, 2> removeCaption = {tr("Re&move"), tr("Remo&ve")};
    const std::array<QString, 2> upCaption = {tr("&Up"), tr("U&p")};
    std::array<QHBoxLayout*, 2> listButtons{new QHBoxLayout, new QHBoxLayout};
    // One side at a time, the list then its buttons: the order they are made in is the Tab order.
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        // i becomes the list's index (0 left, 1 right), which later picks its grid column and the
        // side its handlers act on.
        lists_[i] = new JoinListWidget(static_cast<int>(i), this);
        // With the last section not stretched, column 0 keeps the fixed 2450-twip width set on the
        // next line instead of following the list's width.
        lists_[i]->header()->setStretchLastSection(false);
        lists_[i]->setColumnWidth(0, twipsToPixelsX(*this, 2450));
        removeButtons_[i] = captionedButton(removeCaption[i], this);
        upButtons_[i] = captionedButton(upCaption[i], this);
        // The timers are parented to the page, so the page deletes them. They are only created
        // here and are not started.
        scrollTimers_[i] = new QTimer(this);
        scrollTimers_[i]->setInterval(200);
    }
    downButtons_[0] = captionedButton(tr("&Down"), this);
    downButtons_[1] = captionedButton(tr("Do&wn"), this);
    swapButton_ = captionedButton(tr("<< S&wap >>"), this);
    // A second pass runs once every button exists, so each side's Remove, Up and Down can go into
    // its row.
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        for (QPushButton* b : {removeButtons_[i], upButtons_[i], downButtons_[i]}) listButtons[i]->addWidget(b);
        // Left list in grid column 0 and right list in column 2, which leaves column 1 of the
        // button row for Swap, between the two groups.
        const int column = 2 * lists_[i]->index();
        lists->addWidget(lists_[i], 0, column);
        lists->addLayout(listButtons[i], 1, column);
        // Equal stretch on columns 0 and 2 makes the two lists share the width evenly.
        lists->setColumnStretch(column, 1);
    }
    lists->addWidget(swapButton_, 1, 1);
    // Only row 0 (the lists) takes spare height; the button row keeps its natural height.
    lists->setRowStretch(0, 1);
    grid->addLayout(lists, 0, 2);

    auto* output = new QGroupBox(tr("Output Settings"), this);
    auto* outputRow = new QHBoxLayout(output);
    auto* timecode = new QGroupBox(tr("Keep Timecode Information from..."), output);
    // The two option frames stack, their options in a row, so the three frames fit the window's
    // starting width with their whole titles.
    auto* timecodeColumn = new QHBoxLayout(timecode);
    timecodeOptions_[0] = new QRadioButton(tr("Left Channel"), timecode);
    timecodeOptions_[1] = new QRadioButton(tr("Right Channel"), timecode);
    for (auto* option : timecodeOptions_) timecodeColumn->addWidget(option);
    auto* naming = new QGroupBox(tr("Use the name from the following as the Output File Name..."), output);
    auto* namingColumn = new QHBoxLayout(naming);
    nameOptions_[0] = new QRadioButton(tr("Left Channel"), naming);
    nameOptions_[1] = new QRadioButton(tr("Right Channel"), naming);
    nameOptions_[2] = new QRadioButton(tr("Both (Left+Right)"), naming);
    for (auto* option : nameOptions_) namingColumn->addWidget(option);
    auto* destination = new QGroupBox(tr("Send Output to..."), output);
    auto* destinationGrid = new QGridLayout(destination);
    destinationOptions_[0] = new QRadioButton(tr("Original Left Channel Source Folder(s)"), destination);
    destinationOptions_[1] = new QRadioButton(tr("Original Right Channel Source Folder(s)"), destination);
    destinationOptions_[2] = new QRadioButton(tr("This Folder..."), destination);
    targetFolderName_ = new QLineEdit(destination);
    targetFolderName_->setToolTip(tr("Enter a valid folder name"));
    targetFolderButton_ = folderButton(destination, tr("Browse for a specific target folder"));
    // row starts at 0 in the init-statement and counts up, so the three options land on rows 0 to
    // 2, each spanning both columns. The folder field and its Browse button share row 3.
    for (int row = 0; auto* option : destinationOptions_) destinationGrid->addWidget(option, row++, 0, 1, 2);
    destinationGrid->addWidget(targetFolderName_, 3, 0);
    destinationGrid->addWidget(targetFolderButton_, 3, 1);
    // A trailing stretch keeps the options packed to the left of their frames.
    for (auto* options : {timecodeColumn, namingColumn}) options->addStretch(1);
    narrowMargins({outputRow, timecodeColumn, namingColumn, destinationGrid}, twipsToPixelsX(*this, 90));
    auto* optionColumn = new QVBoxLayout;
    optionColumn->addWidget(timecode);
    optionColumn->addWidget(naming);
    outputRow->addLayout(optionColumn, 1);
    outputRow->addWidget(destination, 1);
    // Under the Add buttons as well: the frames' whole titles need the width.
    grid->addWidget(output, 1, 1, 1, 2);
    // Spare width splits 1:3 between the browser column and the lists column. Column 1 has no
    // stretch, and row 0 takes all spare height, so the Output frame in row 1 keeps its natural
    // height.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(0, 1);

    // The name is the base plus the position in its array, for example JoinAddButton0 and
    // JoinAddButton1.
    auto number = [](QObject* control, const QString& base, std::size_t index) {
        control->setObjectName(base + QString::number(index));
    };
    // The bounds 3 and 2 match the sizes of the arrays named in each loop.
    for (std::size_t i = 0; i < 3; ++i) {
        number(selectButtons_[i], QStringLiteral("JoinSelectButton"), i);
        number(nameOptions_[i], QStringLiteral("ChannelNameOption"), i);
        number(destinationOptions_[i], QStringLiteral("JoinOutputDestOption"), i);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        number(addButtons_[i], QStringLiteral("JoinAddButton"), i);
        number(lists_[i], QStringLiteral("JoinChannelFiles"), i);
        number(removeButtons_[i], QStringLiteral("JoinRemoveButton"), i);
        number(upButtons_[i], QStringLiteral("UpButton"), i);
        number(timecodeOptions_[i], QStringLiteral("TimeCodeOption"), i);
        number(scrollTimers_[i], QStringLiteral("ScrollTimer"), i);
    }
    matchButton_->setObjectName(QStringLiteral("MatchButton"));
    downButtons_[0]->setObjectName(QStringLiteral("DownLeft"));
    downButtons_[1]->setObjectName(QStringLiteral("DownRight"));
    swapButton_->setObjectName(QStringLiteral("SwapButton"));
    targetFolderName_->setObjectName(QStringLiteral("JoinTargetFolderName"));
    targetFolderButton_->setObjectName(QStringLiteral("JoinTargetFolderButton"));
}

void JoinPage::connectHandlers() {
    // index counts 0 to 2 alongside the buttons and is captured by value, so each button passes
    // its own position: 0 All, 1 None, 2 Invert.
    for (int index = 0; auto* button : selectButtons_) {
        connect(button, &QPushButton::clicked, this, [this, index] { JoinSelectButton_Click(index); });
        ++index;
    }
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        JoinListWidget* list = lists_[i];
        const int side = list->index();
        // 1 - i gives the other list: list 0 gets list 1 as partner, and list 1 gets list 0.
        list->setPartner(lists_[1 - i]);
        // Replaces the list's own timer with the page's timer for that side, which ScrollTimer()
        // exposes and stopScrolling stops.
        list->setScrollTimer(scrollTimers_[i]);
        connect(addButtons_[i], &QPushButton::clicked, this, [this, side] { JoinAddButton_Click(side); });
        connect(removeButtons_[i], &QPushButton::clicked, this, [this, side] { JoinRemoveButton_Click(side); });
        connect(upButtons_[i], &QPushButton::clicked, this, [this, side] { MoveChannelUp(side); });
        // A file-list drag dropped on either list adds the browser's selection to that list,
        // exactly as its Add button does; the list in the signal picks the side.
        connect(list, &JoinListWidget::fileListDropped, this,
                [this](JoinListWidget* target) { JoinAddButton_Click(target->index()); });
        connect(list, &JoinListWidget::filesDropped, this,
                [this](JoinListWidget* target, const QMimeData* mime) { addDroppedFiles(window(), target, mime); });
    }
    connect(downButtons_[0], &QPushButton::clicked, this, [this] { MoveChannelDown(0); });
    connect(downButtons_[1], &QPushButton::clicked, this, [this] { MoveChannelDown(1); });
    connect(swapButton_, &QPushButton::clicked, this, &JoinPage::SwapButton_Click);
    connect(matchButton_, &QPushButton::clicked, this, &JoinPage::MatchButton_Click);
    // toggled fires for the option being unchecked as well as the one being checked. Only the
    // checked case calls the handler, so one click runs it once, with the new option's index.
    for (int index = 0; auto* option : destinationOptions_) {
        connect(option, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) JoinOutputDestOption_Click(index);
        });
        ++index;
    }
    selectAllOnFocus(targetFolderName_);
    connect(targetFolderButton_, &QPushButton::clicked, this, &JoinPage::JoinTargetFolderButton_Click);
}

namespace {
// The index of the chosen option of a group; the first when none is chosen.
template <std::size_t N>
int chosenIndex(const std::array<QRadioButton*, N>& group) {
    // N comes from the array type, so one template serves both the two-option group and the
    // three-option groups.
    for (std::size_t i = 0; i < N; ++i)
        if (group[i]->isChecked()) return static_cast<int>(i);
    return 0;
}
}  // namespace

JoinOptions JoinPage::options() const {
    JoinOptions o;
    for (int side = 0; side < 2; ++side) {
        // keys is a reference to the vector of the side being filled, so the push_back below
        // writes into o directly.
        std::vector<QString>& keys = side == 0 ? o.leftPaths : o.rightPaths;
        const JoinListWidget* list = lists_[static_cast<std::size_t>(side)];
        // Row order is kept, so pair k is entry k of both vectors. The two vectors can still
        // differ in length.
        for (int row = 0; row < list->rowCount(); ++row) keys.push_back(list->keyAt(row));
    }
    // The option's position is cast straight to the enum, so the order of the options in build
    // decides which enum value each one stands for.
    o.destination = static_cast<JoinDestination>(chosenIndex(destinationOptions_));
    o.targetFolder = targetFolderName_->text();
    o.name = static_cast<JoinNameOption>(chosenIndex(nameOptions_));
    o.timecode = static_cast<JoinTimecode>(chosenIndex(timecodeOptions_));
    return o;
}

// Each list is cleared first, so nothing stays from before. appendRow refuses a key its list
// already holds, so a repeated path in one input drops that row and shifts every later pair of
// that side up by one.
void JoinPage::setPairs(const QStringList& leftPaths, const QStringList& rightPaths) {
    for (int side = 0; side < 2; ++side) {
        JoinListWidget* list = lists_[static_cast<std::size_t>(side)];
        list->clearRows();
        for (const QString& path : side == 0 ? leftPaths : rightPaths)
            list->appendRow(path, batch_paths::fileName(path));
    }
}

// Checking an option only reaches the handler through toggled, so this reapplies the enable state
// directly. If several options are checked, the last one wins; with none checked, destination
// stays 0 and the folder field and Browse stay disabled.
void JoinPage::applyStates() {
    int destination = 0;
    for (int index = 0; const auto* option : destinationOptions_) {
        if (option->isChecked()) destination = index;
        ++index;
    }
    JoinOutputDestOption_Click(destination);
}

// The null check covers a call made before build has created the timers.
void JoinPage::stopScrolling() {
    for (QTimer* timer : scrollTimers_)
        if (timer) timer->stop();
}
