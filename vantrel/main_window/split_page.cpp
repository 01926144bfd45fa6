/*
 * Builds the Split tab and wires it up. The tab holds a file browser column with three mark
 * buttons, Add and Remove buttons, the Selected Files list with three more mark buttons, and an
 * Output Settings frame for channel naming and destination. The constructor runs build before
 * connectHandlers, since the connections use the widgets that build creates, and the browser
 * accessors forward to browser_. options() reads the list rows and output choices into a
 * SplitOptions, and applyStates replays the destination handler for the checked option.
 */
#include "main_window/split_page.h"

#include "main_window/add_files.h"
#include "main_window/drive_list_box.h"
#include "main_window/file_browser.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"
#include "main_window/page_parts.h"
#include "main_window/selected_files_view.h"
#include "main_window/tab_event_hooks.h"
#include "main_window/twips.h"
#include "main_window/whole_list_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstddef>

SplitPage::SplitPage(QWidget* parent) : QGroupBox(tr("Split"), parent) {
    build();
    connectHandlers();
}

DriveListBox* SplitPage::SplitDriveBox() const { return browser_->drives(); }
FolderListBox* SplitPage::SplitDirBox() const { return browser_->folders(); }
FileListBox* SplitPage::SplitFileBox() const { return browser_->files(); }
QComboBox* SplitPage::SplitFileTypesBox() const { return browser_->types(); }

void SplitPage::build() {
    auto* grid = new QGridLayout(this);

    browser_ = new FileBrowser(this, {.drives = QStringLiteral("SplitDriveBox"),
                                      .folders = QStringLiteral("SplitDirBox"),
                                      .files = QStringLiteral("SplitFileBox"),
                                      .types = QStringLiteral("SplitFileTypesBox"),
                                      .dragFiles = true});
    auto* browser = new QVBoxLayout;
    browser->addWidget(labelled(tr("Drive"), SplitDriveBox(), this));
    browser->addWidget(labelled(tr("Folder"), SplitDirBox(), this), 1);
    browser->addWidget(labelled(tr("Available Files"), SplitFileBox(), this), 1);
    // selectFrame writes the browser's mark buttons into the first slots of selectButtons_.
    browser->addWidget(selectFrame(this, selectButtons_.data()));
    browser->addWidget(labelled(tr("File Type"), SplitFileTypesBox(), this));
    // The browser spans rows 0 and 1 of column 0, so the output frame below only spans columns 1
    // and 2.
    grid->addWidget(browserColumn(browser, this, twipsToPixelsX(*this, kBrowserWidth)), 0, 0, 2, 1);

    addButton_ = captionedButton(tr("&Add ->"), this, tr("Add to Selected Files List"));
    removeButton_ = captionedButton(tr("<- &Remove"), this, tr("Remove from Select Files List"));
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(addButton_);
    middle->addWidget(removeButton_);
    middle->addStretch();
    grid->addLayout(middle, 0, 1);

    selectedFiles_ = new SelectedFilesView(this);
    // Column widths are the user's and the settings': the last column does not stretch.
    selectedFiles_->header()->setStretchLastSection(false);
    // Starting widths in twips, the same as the defaults LoadSettings uses. LoadSettings then
    // replaces them with the stored widths.
    selectedFiles_->setColumnWidth(0, twipsToPixelsX(*this, 3200));
    selectedFiles_->setColumnWidth(1, twipsToPixelsX(*this, 2880));
    selectedFiles_->setColumnWidth(2, twipsToPixelsX(*this, 1440));
    QPushButton* marks[3];
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(labelled(tr("Selected Files"), selectedFiles_, this), 1);
    listColumn->addWidget(selectFrame(this, marks));
    // The list's mark buttons take slots 3 to 5. SplitSelectButton_Click therefore gets 0 to 2 for
    // the browser and 3 to 5 for the list.
    for (std::size_t i = 0; i < 3; ++i) selectButtons_[3 + i] = marks[i];
    grid->addLayout(listColumn, 0, 2);

    auto* output = new QGroupBox(tr("Output Settings"), this);
    auto* outputRow = new QHBoxLayout(output);
    auto* naming = new QGroupBox(tr("Add the following sequence to each file name (before file ext'n)"), output);
    auto* namingGrid = new QGridLayout(naming);
    swapCheck_ = new QCheckBox(tr("Swap Left and Right Channels"), naming);
    auto* letterFrame = new QGroupBox(tr("L/R (Left/Right) Channel ID Format"), naming);
    auto* letterColumn = new QVBoxLayout(letterFrame);
    letterOptions_[0] = new QRadioButton(tr("Lower Case"), letterFrame);
    letterOptions_[1] = new QRadioButton(tr("Upper Case"), letterFrame);
    for (auto* option : letterOptions_) letterColumn->addWidget(option);
    auto* separatorFrame = new QGroupBox(tr("Separator"), naming);
    auto* separatorColumn = new QVBoxLayout(separatorFrame);
    separatorList_ = new WholeListBox(separatorFrame);
    // options() keeps only the first character of the current item: the untranslated ". (Dot)"
    // gives '.', and "_ (Underscore)" gives '_'.
    separatorList_->addItems({tr(". (Dot)"), tr("_ (Underscore)"), tr("- (Hyphen)")});
    separatorColumn->addWidget(separatorList_);
    separatorColumn->addStretch(1);
    example_ = new QLabel(naming);
    namingGrid->addWidget(swapCheck_, 0, 0, 1, 2);
    namingGrid->addWidget(letterFrame, 1, 0);
    namingGrid->addWidget(separatorFrame, 1, 1);
    namingGrid->addWidget(example_, 2, 0, 1, 2);
    outputRow->addWidget(naming, 3);

    auto* destination = new QGroupBox(tr("Send Output to..."), output);
    auto* destinationGrid = new QGridLayout(destination);
    destinationOptions_[0] = new QRadioButton(tr("Original Source Folder(s)"), destination);
    destinationOptions_[1] = new QRadioButton(tr("This Folder..."), destination);
    targetFolderName_ = new QLineEdit(destination);
    targetFolderName_->setToolTip(tr("Enter a valid folder name"));
    targetFolderButton_ = folderButton(destination, tr("Browse for a specific target folder"));
    destinationGrid->addWidget(destinationOptions_[0], 0, 0, 1, 2);
    destinationGrid->addWidget(destinationOptions_[1], 1, 0, 1, 2);
    destinationGrid->addWidget(targetFolderName_, 2, 0);
    destinationGrid->addWidget(targetFolderButton_, 2, 1);
    outputRow->addWidget(destination, 2);
    // Every layout of the output frame is given 90 twips, converted to pixels.
    narrowMargins({outputRow, namingGrid, letterColumn, separatorColumn, destinationGrid}, twipsToPixelsX(*this, 90));
    // Under the Add and Remove buttons as well: the frames' whole titles need the width.
    grid->addWidget(output, 1, 1, 1, 2);
    // Column 2 takes three times column 0's share of extra width, and column 1 takes none. Row 0
    // takes all extra height, so the output frame gets none.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(0, 1);

    handIcon_ = new QLabel(this);
    handIcon_->setVisible(false);
    penIcon_ = new QLabel(this);
    penIcon_->setVisible(false);

    const std::array<QString, 6> names = {QStringLiteral("SplitSelectButton0"), QStringLiteral("SplitSelectButton1"),
                                          QStringLiteral("SplitSelectButton2"), QStringLiteral("SplitSelectButton3"),
                                          QStringLiteral("SplitSelectButton4"), QStringLiteral("SplitSelectButton5")};
    // The object names follow the slot order of selectButtons_, 0 to 5.
    for (std::size_t i = 0; i < names.size(); ++i) selectButtons_[i]->setObjectName(names[i]);
    addButton_->setObjectName(QStringLiteral("SplitAddButton"));
    removeButton_->setObjectName(QStringLiteral("SplitRemoveButton"));
    selectedFiles_->setObjectName(QStringLiteral("SelectedFiles"));
    swapCheck_->setObjectName(QStringLiteral("SwapChannelCheck"));
    letterOptions_[0]->setObjectName(QStringLiteral("SplitFileChannelOption0"));
    letterOptions_[1]->setObjectName(QStringLiteral("SplitFileChannelOption1"));
    separatorList_->setObjectName(QStringLiteral("SplitSeparatorListBox"));
    example_->setObjectName(QStringLiteral("OutputFileExample"));
    destinationOptions_[0]->setObjectName(QStringLiteral("SplitOutputDestOption0"));
    destinationOptions_[1]->setObjectName(QStringLiteral("SplitOutputDestOption1"));
    targetFolderName_->setObjectName(QStringLiteral("SplitTargetFolderName"));
    targetFolderButton_->setObjectName(QStringLiteral("SplitTargetFolderButton"));
}

void SplitPage::connectHandlers() {
    // index counts along the slots, so each button passes its own slot, 0 to 5, to
    // SplitSelectButton_Click.
    for (int index = 0; auto* button : selectButtons_) {
        connect(button, &QPushButton::clicked, this, [this, index] { SplitSelectButton_Click(index); });
        ++index;
    }
    connect(addButton_, &QPushButton::clicked, this, &SplitPage::SplitAddButton_Click);
    connect(removeButton_, &QPushButton::clicked, this, &SplitPage::SplitRemoveButton_Click);
    connect(selectedFiles_, &SelectedFilesView::rowTextClicked, this, &SplitPage::CheckFile);
    connect(selectedFiles_, &SelectedFilesView::rowCheckClicked, this, &SplitPage::SelectedFiles_ItemCheck);
    // A file-list drag onto the list does what the Add button does.
    connect(selectedFiles_, &SelectedFilesView::fileListDropped, this, &SplitPage::SplitAddButton_Click);
    // Desktop files go to addDroppedFiles together with the top-level window and this list.
    connect(selectedFiles_, &SelectedFilesView::filesDropped, this,
            [this](const QMimeData* mime) { addDroppedFiles(window(), selectedFiles_, mime); });
    // toggled fires for the option turned off as well as for the one turned on, so one change of
    // format calls SetExample twice.
    for (auto* option : letterOptions_) connect(option, &QRadioButton::toggled, this, &SplitPage::SetExample);
    connect(separatorList_, &QListWidget::currentRowChanged, this, &SplitPage::SetExample);
    for (int index = 0; auto* option : destinationOptions_) {
        // Only the option turned on calls the handler, so one change of destination calls it once.
        connect(option, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) SplitOutputDestOption_Click(index);
        });
        ++index;
    }
    selectAllOnFocus(targetFolderName_);
    connect(targetFolderButton_, &QPushButton::clicked, this, &SplitPage::SplitTargetFolderButton_Click);
}

SplitOptions SplitPage::options() const {
    SplitOptions o;
    // Rows are read in their displayed order, which follows the sort once the list is sorted. Each
    // row carries its Folder text, its key and its mark.
    for (int i = 0; i < selectedFiles_->rowCount(); ++i)
        o.rows.push_back({selectedFiles_->topLevelItem(i)->text(SelectedFilesView::FolderColumn),
                          selectedFiles_->keyAt(i), selectedFiles_->isChecked(i)});
    // toTargetFolder is true only when "This Folder..." is checked, and the folder text is passed
    // whatever it holds.
    o.toTargetFolder = destinationOptions_[1]->isChecked();
    o.targetFolder = targetFolderName_->text();
    const QListWidgetItem* separator = separatorList_->currentItem();
    // With no current separator item, or an empty one, separator keeps the value SplitOptions
    // starts with.
    if (separator && !separator->text().isEmpty()) o.separator = separator->text().at(0);
    o.upperCase = letterOptions_[1]->isChecked();
    o.swap = swapCheck_->isChecked();
    return o;
}

void SplitPage::applyStates() {
    // For the checked option, calls the destination handler just as a toggle to on would.
    for (int index = 0; const auto* option : destinationOptions_) {
        if (option->isChecked()) SplitOutputDestOption_Click(index);
        ++index;
    }
    // With neither option checked, the handler for option 0 runs, but option 0 is not checked.
    if (!destinationOptions_[0]->isChecked() && !destinationOptions_[1]->isChecked()) SplitOutputDestOption_Click(0);
}
