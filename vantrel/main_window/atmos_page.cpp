/*
 * Builds the Atmos page, two WAV browsers side by side above an output box, and connects their
 * signals to the handlers in the page's other source file. The constructor must run build before
 * connectHandlers, because the connections go to widgets that build creates. A folder change in a
 * browser drives the tether and the output folder. A selection or click in a file list fills that
 * side's chosen-file box and proposes the output name. job() reads the boxes as they stand, and
 * applyStates re-derives the enable and visibility states from the check boxes.
 */
#include "main_window/atmos_page.h"

#include "main_window/atmos_tab_output_name.h"
#include "main_window/drive_list_box.h"
#include "main_window/file_browser.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_list_box.h"
#include "main_window/page_parts.h"
#include "main_window/tab_event_hooks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The order matters: connectHandlers dereferences the member pointers that build fills, and they
// are still null before it runs.
AtmosPage::AtmosPage(QWidget* parent) : QGroupBox(tr("Atmos"), parent) {
    build();
    connectHandlers();
}

// These accessors forward to the browsers' own lists, so they are valid only once build has
// created the browsers.
DriveListBox* AtmosPage::BWFADMDriveList() const { return admBrowser_->drives(); }
FolderListBox* AtmosPage::BWFADMFolderList() const { return admBrowser_->folders(); }
FileListBox* AtmosPage::BWFADMFileList() const { return admBrowser_->files(); }
DriveListBox* AtmosPage::StandardDriveList() const { return standardBrowser_->drives(); }
FolderListBox* AtmosPage::StandardFolderList() const { return standardBrowser_->folders(); }
FileListBox* AtmosPage::StandardFileList() const { return standardBrowser_->files(); }

void AtmosPage::build() {
    auto* grid = new QGridLayout(this);

    // One side: a browser whose file list chooses one file, shown below it.
    auto side = [this](const QString& title, const QString& prefix, QGroupBox*& frame, FileBrowser*& browser,
                       QLabel*& filesLabel, QLineEdit*& chosen, QLabel*& chosenLabel, const QString& chosenCaption) {
        // Each control is created with a parent from this page, so Qt's parent chain deletes them
        // with the page.
        frame = new QGroupBox(title, this);
        auto* column = new QGridLayout(frame);
        // After a click the folder list is listed again; its change lists the files.
        browser = new FileBrowser(frame, {.drives = prefix + QStringLiteral("DriveList"),
                                          .folders = prefix + QStringLiteral("FolderList"),
                                          .files = prefix + QStringLiteral("FileList"),
                                          .types = {},  // no type box: WAV files only
                                          .dragFiles = false,
                                          .refreshFilesAfterOpen = false});
        FileListBox* files = browser->files();
        // With single selection, the first selected item read by the handlers is the only one.
        files->setSelectionMode(QAbstractItemView::SingleSelection);
        filesLabel = new QLabel(tr("WAV Files"), frame);
        chosen = new QLineEdit(frame);
        // The box is read-only, so its text changes only through the file list handlers.
        chosen->setReadOnly(true);
        chosenLabel = new QLabel(chosenCaption, frame);
        column->addWidget(browser->drives(), 0, 0);
        // The folder and file lists span rows 1 and 2, and the caption and chosen box fill rows 3
        // and 4. Row 5 stays free for the check boxes the caller adds to the returned layout.
        column->addWidget(browser->folders(), 1, 0, 2, 1);
        column->addWidget(filesLabel, 0, 1);
        column->addWidget(files, 1, 1, 2, 1);
        column->addWidget(chosenLabel, 3, 0, 1, 2);
        column->addWidget(chosen, 4, 0, 1, 2);
        return column;
    };
    // The lambda writes the new widgets into the members passed by reference and returns the
    // column layout, so the caller can add its own row 5.
    QGridLayout* adm = side(tr("BWF-ADM Wave File"), QStringLiteral("BWFADM"), admFrame_, admBrowser_, admFilesLabel_,
                            admChosen_, admChosenLabel_, tr("Selected BWF-ADM Wave File"));
    // Only the BWF-ADM side carries the tether check, because tethering makes the standard browser
    // follow the BWF-ADM folder.
    tetherCheck_ = new QCheckBox(tr("Tether Standard WAV Folder"), admFrame_);
    // Slot 0 is the BWF-ADM folder and slot 1 the standard folder; the handlers and applyStates
    // rely on this order.
    useForOutput_[0] = new QCheckBox(tr("Use as Output Folder"), admFrame_);
    adm->addWidget(tetherCheck_, 5, 0);
    adm->addWidget(useForOutput_[0], 5, 1);
    // The standard side gets only its output check, in column 1, so it lines up under the BWF-ADM
    // side's check.
    QGridLayout* standard =
        side(tr("Standard WAV File"), QStringLiteral("Standard"), standardFrame_, standardBrowser_, standardFilesLabel_,
             standardChosen_, standardChosenLabel_, tr("Selected Standard Wave File"));
    useForOutput_[1] = new QCheckBox(tr("Use as Output Folder"), standardFrame_);
    standard->addWidget(useForOutput_[1], 5, 1);
    grid->addWidget(admFrame_, 0, 0);
    grid->addWidget(standardFrame_, 0, 1);

    outputFrame_ = new QGroupBox(tr("Send Output to..."), this);
    auto* outputGrid = new QGridLayout(outputFrame_);
    outputFolderLabel_ = new QLabel(tr("Folder"), outputFrame_);
    outputFolder_ = new QLineEdit(outputFrame_);
    outputFolder_->setReadOnly(true);
    outputFolder_->setToolTip(tr("Enter a valid folder name"));
    // This button is shown only when neither source folder serves as the output folder.
    outputFolderButton_ = folderButton(outputFrame_, tr("Browse for a specific output folder, or create a new one"));
    outputFileLabel_ = new QLabel(tr("File Name"), outputFrame_);
    outputFile_ = new QLineEdit(outputFrame_);
    // The label shows the extension that atmosOutputPath appends to the typed name.
    outputSuffix_ = new QLabel(QStringLiteral(".wav"), outputFrame_);
    outputGrid->addWidget(outputFolderLabel_, 0, 0);
    outputGrid->addWidget(outputFolder_, 0, 1);
    outputGrid->addWidget(outputFolderButton_, 0, 2);
    outputGrid->addWidget(outputFileLabel_, 1, 0);
    outputGrid->addWidget(outputFile_, 1, 1);
    outputGrid->addWidget(outputSuffix_, 1, 2);
    grid->addWidget(outputFrame_, 1, 0, 1, 2);
    // Only row 0 stretches, so the browsers take any extra height and the output box keeps its
    // natural height.
    grid->setRowStretch(0, 1);

    // Each pair gives a control the object name that its header accessor carries.
    const std::pair<QObject*, const char*> names[] = {{admFrame_, "BWFADMFrame"},
                                                      {admFilesLabel_, "Label9"},
                                                      {admChosen_, "BWFADMSelectedFileText"},
                                                      {admChosenLabel_, "BWFADMLabel"},
                                                      {tetherCheck_, "TetherCheck"},
                                                      {useForOutput_[0], "UseForOutputCheck0"},
                                                      {useForOutput_[1], "UseForOutputCheck1"},
                                                      {standardFrame_, "StandardFrame"},
                                                      {standardFilesLabel_, "Label10"},
                                                      {standardChosen_, "StandardSelectedFileText"},
                                                      {standardChosenLabel_, "StandardLabel"},
                                                      {outputFrame_, "Frame7"},
                                                      {outputFolder_, "OutputFolderText"},
                                                      {outputFolderLabel_, "Label11"},
                                                      {outputFolderButton_, "OutputFolderButton"},
                                                      {outputFile_, "OutputFileText"},
                                                      {outputFileLabel_, "Label12"},
                                                      {outputSuffix_, "OutputSuffixLabel"}};
    for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));
}

// Every signal here goes to a control that build has already created.
void AtmosPage::connectHandlers() {
    connect(admBrowser_, &FileBrowser::folderChanged, this, &AtmosPage::BWFADMFolderList_Change);
    connect(standardBrowser_, &FileBrowser::folderChanged, this, &AtmosPage::StandardFolderList_Change);
    // A selection change also covers keyboard moves. The clicked connection below handles a click
    // on an item that is already selected, which emits no selection change.
    connect(BWFADMFileList(), &QListWidget::itemSelectionChanged, this, &AtmosPage::BWFADMFileList_Click);
    connect(StandardFileList(), &QListWidget::itemSelectionChanged, this, &AtmosPage::StandardFileList_Click);
    // A click on the file already chosen proposes the name again, over whatever was typed.
    connect(BWFADMFileList(), &QListWidget::itemClicked, this, &AtmosPage::BWFADMFileList_Click);
    connect(StandardFileList(), &QListWidget::itemClicked, this, &AtmosPage::StandardFileList_Click);
    connect(tetherCheck_, &QCheckBox::toggled, this, &AtmosPage::TetherCheck_Click);
    // The index counts 0 and 1 alongside the range loop, and each lambda captures its own copy, so
    // each check reports its own slot.
    for (int index = 0; auto* check : useForOutput_) {
        connect(check, &QCheckBox::toggled, this, [this, index] { UseForOutputCheck_Click(index); });
        ++index;
    }
    // Typed characters are limited to those isAllowedOutputNameKey accepts. Pasted text gets past
    // this filter and is checked at Execute instead.
    selectAllOnFocus(outputFile_);
    filterTypedCharacters(outputFile_, isAllowedOutputNameKey);
    connect(outputFolderButton_, &QPushButton::clicked, this, &AtmosPage::OutputFolderButton_Click);
}

// The texts are passed untrimmed; checkAtmosExecute and atmosOutputPath do the trimming.
AtmosJob AtmosPage::job() const {
    return {admChosen_->text(), standardChosen_->text(), outputFolder_->text(), outputFile_->text()};
}

// This repeats the enable and visibility part of the tether and output-check handlers. It does not
// move any check or folder, so a loaded state is shown as it is.
void AtmosPage::applyStates() {
    const bool tethered = tetherCheck_->isChecked();
    useForOutput_[1]->setEnabled(!tethered);
    StandardDriveList()->setEnabled(!tethered);
    StandardFolderList()->setEnabled(!tethered);
    // The button is visible only when both output checks are off, the same rule
    // UseForOutputCheck_Click applies.
    outputFolderButton_->setVisible(!useForOutput_[0]->isChecked() && !useForOutput_[1]->isChecked());
}
