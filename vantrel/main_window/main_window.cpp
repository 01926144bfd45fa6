#include "main_window/main_window.h"

#include "batch/about_box.h"
#include "main_window/least_size_button.h"
#include "main_window/whole_list_box.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QStringList FileTypeItems = {QStringLiteral("Wave Files (*.wav)"), QStringLiteral("AIF/AIFF Files (*.aif)"),
                                   QStringLiteral("Wave and AIF/AIFF (*.wav; *.aif)")};

QPushButton* button(const QString& caption, QWidget* parent, const QString& tip = QString()) {
    auto* b = new QPushButton(caption, parent);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

QPushButton* folderButton(QWidget* parent, const QString& tip) {
    auto* b = new QPushButton(parent);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    b->setToolTip(tip);
    return b;
}

// A labelled column: the label above the control.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(label, box));
    column->addWidget(control);
    return box;
}

// Three buttons "&All", "&None", "In&vert" in a frame "Select".
QGroupBox* selectFrame(QWidget* parent, QPushButton** out) {
    auto* frame = new QGroupBox(QStringLiteral("Select"), parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 6, 6, 6);
    const QStringList captions = {QStringLiteral("&All"), QStringLiteral("&None"), QStringLiteral("In&vert")};
    for (int i = 0; i < 3; ++i) {
        out[i] = button(captions[i], frame);
        row->addWidget(out[i]);
    }
    return frame;
}

// The drive, folder and file lists of a tab in a column at least `width` wide; the column gets
// wider when its buttons need it, and its lists grow with the window.
QWidget* browserColumn(QBoxLayout* browser, QWidget* parent, int width) {
    auto* column = new QWidget(parent);
    browser->setContentsMargins(0, 0, 0, 0);
    // A spacer, not a minimum width: a minimum width would also cap what the contents may claim.
    browser->addSpacerItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    column->setLayout(browser);
    return column;
}

constexpr double BrowserWidth = 3700;  // twips

// Narrow margins inside nested frames leave the window's starting width to the controls.
void narrowMargins(std::initializer_list<QLayout*> layouts, int margin) {
    for (QLayout* layout : layouts) layout->setContentsMargins(margin, margin, margin, margin);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    showAbout = [](QWidget* owner) { showAboutBox(owner); };
    buildMenus();
    buildShell();
    connectTabHandlers();
}

MainWindow::~MainWindow() = default;

int MainWindow::twipsToPixelsX(double twips) const { return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0)); }
int MainWindow::twipsToPixelsY(double twips) const { return static_cast<int>(std::lround(twips * logicalDpiY() / 1440.0)); }
double MainWindow::pixelsToTwipsX(int pixels) const { return pixels * 1440.0 / logicalDpiX(); }
double MainWindow::pixelsToTwipsY(int pixels) const { return pixels * 1440.0 / logicalDpiY(); }

void MainWindow::buildMenus() {
    mnuFileMain = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFileExit = mnuFileMain->addAction(QStringLiteral("E&xit"));
    mnuFileExit->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    mnuWindowMain = menuBar()->addMenu(QStringLiteral("&Window"));
    mnuWindowCentre = mnuWindowMain->addAction(QStringLiteral("&Centre"));
    mnuWindowCentre->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    mnuHelpMain = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelpAbout = mnuHelpMain->addAction(QStringLiteral("&About"));
    mnuHelpAbout->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    connect(mnuFileExit, &QAction::triggered, this, &MainWindow::mnuFileExit_Click);
    connect(mnuWindowCentre, &QAction::triggered, this, &MainWindow::mnuWindowCentre_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &MainWindow::mnuHelpAbout_Click);
}

// Layouts keep the arrangement of the window's starting size (tab strip, the selected tab's frame
// over its page area, Execute and Exit centred below) while every control gets the room its text
// needs at any font; the window's minimum size follows from them.
void MainWindow::buildShell() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* clientColumn = new QVBoxLayout(client);
    clientColumn->setContentsMargins(twipsToPixelsX(60), twipsToPixelsY(90), twipsToPixelsX(60), twipsToPixelsY(90));

    MainFrame = new QFrame(client);
    MainFrame->setFrameShape(QFrame::NoFrame);
    auto* frameColumn = new QVBoxLayout(MainFrame);
    frameColumn->setContentsMargins(0, twipsToPixelsY(390), 0, 0);
    MainTab = new QTabWidget(MainFrame);
    frameColumn->addWidget(MainTab);
    clientColumn->addWidget(MainFrame, 1);

    const QStringList captions = {QStringLiteral("Split"), QStringLiteral("Join"), QStringLiteral("Atmos")};
    for (int i = 0; i < 3; ++i) {
        auto* area = new QWidget;
        MainTab->addTab(area, captions[i]);
        auto* areaColumn = new QVBoxLayout(area);
        areaColumn->setContentsMargins(0, 0, 0, 0);
        ActionFrame[i] = new QGroupBox(captions[i], area);
        // A hidden page keeps its claim on the window's size, so switching tabs never resizes it.
        QSizePolicy policy = ActionFrame[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        ActionFrame[i]->setSizePolicy(policy);
        areaColumn->addWidget(ActionFrame[i]);
        ActionFrame[i]->setVisible(i == 0);
    }
    buildSplitTab(ActionFrame[0]);
    buildJoinTab(ActionFrame[1]);
    buildAtmosTab(ActionFrame[2]);

    ExecuteButton = new LeastSizeButton(QStringLiteral("Execute"), {twipsToPixelsX(2385), twipsToPixelsY(555)}, client);
    ExitButton = new LeastSizeButton(QStringLiteral("E&xit"), {twipsToPixelsX(2385), twipsToPixelsY(585)}, client);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ExecuteButton);
    buttonRow->addSpacing(twipsToPixelsX(232));
    buttonRow->addWidget(ExitButton);
    buttonRow->addStretch(1);
    clientColumn->addLayout(buttonRow);

    connect(MainTab, &QTabWidget::currentChanged, this, &MainWindow::MainTab_Click);
    connect(ExitButton, &QPushButton::clicked, this, &MainWindow::ExitButton_Click);
}

void MainWindow::buildSplitTab(QGroupBox* page) {
    auto* grid = new QGridLayout(page);

    SplitDriveBox = new DriveListBox(page);
    SplitDirBox = new FolderListBox(page);
    SplitFileBox = new FileListBox(page);
    SplitFileTypesBox = new QComboBox(page);
    SplitFileTypesBox->addItems(FileTypeItems);
    auto* browser = new QVBoxLayout;
    browser->addWidget(labelled(QStringLiteral("Drive"), SplitDriveBox, page));
    browser->addWidget(labelled(QStringLiteral("Folder"), SplitDirBox, page), 1);
    browser->addWidget(labelled(QStringLiteral("Available Files"), SplitFileBox, page), 1);
    browser->addWidget(selectFrame(page, SplitSelectButton.data()));
    browser->addWidget(labelled(QStringLiteral("File Type"), SplitFileTypesBox, page));
    grid->addWidget(browserColumn(browser, page, twipsToPixelsX(BrowserWidth)), 0, 0, 2, 1);

    SplitAddButton = button(QStringLiteral("&Add ->"), page, QStringLiteral("Add to Selected Files List"));
    SplitRemoveButton = button(QStringLiteral("<- &Remove"), page, QStringLiteral("Remove from Select Files List"));
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(SplitAddButton);
    middle->addWidget(SplitRemoveButton);
    middle->addStretch();
    grid->addLayout(middle, 0, 1);

    SelectedFiles = new SelectedFilesView(page);
    // Column widths are the user's and the settings': the last column does not stretch.
    SelectedFiles->header()->setStretchLastSection(false);
    SelectedFiles->setColumnWidth(0, twipsToPixelsX(3200));
    SelectedFiles->setColumnWidth(1, twipsToPixelsX(2880));
    SelectedFiles->setColumnWidth(2, twipsToPixelsX(1440));
    QPushButton* marks[3];
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(labelled(QStringLiteral("Selected Files"), SelectedFiles, page), 1);
    listColumn->addWidget(selectFrame(page, marks));
    for (int i = 0; i < 3; ++i) SplitSelectButton[3 + i] = marks[i];
    grid->addLayout(listColumn, 0, 2);

    auto* output = new QGroupBox(QStringLiteral("Output Settings"), page);
    auto* outputRow = new QHBoxLayout(output);
    auto* naming = new QGroupBox(QStringLiteral("Add the following sequence to each file name (before file ext'n)"), output);
    auto* namingGrid = new QGridLayout(naming);
    SwapChannelCheck = new QCheckBox(QStringLiteral("Swap Left and Right Channels"), naming);
    auto* letterFrame = new QGroupBox(QStringLiteral("L/R (Left/Right) Channel ID Format"), naming);
    auto* letterColumn = new QVBoxLayout(letterFrame);
    SplitFileChannelOption[0] = new QRadioButton(QStringLiteral("Lower Case"), letterFrame);
    SplitFileChannelOption[1] = new QRadioButton(QStringLiteral("Upper Case"), letterFrame);
    for (auto* option : SplitFileChannelOption) letterColumn->addWidget(option);
    auto* separatorFrame = new QGroupBox(QStringLiteral("Separator"), naming);
    auto* separatorColumn = new QVBoxLayout(separatorFrame);
    SplitSeparatorListBox = new WholeListBox(separatorFrame);
    SplitSeparatorListBox->addItems({QStringLiteral(". (Dot)"), QStringLiteral("_ (Underscore)"), QStringLiteral("- (Hyphen)")});
    separatorColumn->addWidget(SplitSeparatorListBox);
    separatorColumn->addStretch(1);
    OutputFileExample = new QLabel(naming);
    namingGrid->addWidget(SwapChannelCheck, 0, 0, 1, 2);
    namingGrid->addWidget(letterFrame, 1, 0);
    namingGrid->addWidget(separatorFrame, 1, 1);
    namingGrid->addWidget(OutputFileExample, 2, 0, 1, 2);
    outputRow->addWidget(naming, 3);

    auto* destination = new QGroupBox(QStringLiteral("Send Output to..."), output);
    auto* destinationGrid = new QGridLayout(destination);
    SplitOutputDestOption[0] = new QRadioButton(QStringLiteral("Original Source Folder(s)"), destination);
    SplitOutputDestOption[1] = new QRadioButton(QStringLiteral("This Folder..."), destination);
    SplitTargetFolderName = new QLineEdit(destination);
    SplitTargetFolderName->setToolTip(QStringLiteral("Enter a valid folder name"));
    SplitTargetFolderButton = folderButton(destination, QStringLiteral("Browse for a specific target folder"));
    destinationGrid->addWidget(SplitOutputDestOption[0], 0, 0, 1, 2);
    destinationGrid->addWidget(SplitOutputDestOption[1], 1, 0, 1, 2);
    destinationGrid->addWidget(SplitTargetFolderName, 2, 0);
    destinationGrid->addWidget(SplitTargetFolderButton, 2, 1);
    outputRow->addWidget(destination, 2);
    narrowMargins({outputRow, namingGrid, letterColumn, separatorColumn, destinationGrid}, twipsToPixelsX(90));
    // Under the Add and Remove buttons as well: the frames' whole titles need the width.
    grid->addWidget(output, 1, 1, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(0, 1);

    HandIcon = new QLabel(page);
    HandIcon->setVisible(false);
    PenIcon = new QLabel(page);
    PenIcon->setVisible(false);
}

void MainWindow::buildJoinTab(QGroupBox* page) {
    auto* grid = new QGridLayout(page);

    JoinDriveBox = new DriveListBox(page);
    JoinDirBox = new FolderListBox(page);
    JoinFileBox = new FileListBox(page);
    JoinFileTypesBox = new QComboBox(page);
    JoinFileTypesBox->addItems(FileTypeItems);
    auto* browser = new QVBoxLayout;
    browser->addWidget(labelled(QStringLiteral("Drive"), JoinDriveBox, page));
    browser->addWidget(labelled(QStringLiteral("Folder"), JoinDirBox, page), 1);
    browser->addWidget(labelled(QStringLiteral("Available Files"), JoinFileBox, page), 1);
    browser->addWidget(selectFrame(page, JoinSelectButton.data()));
    browser->addWidget(labelled(QStringLiteral("File Type"), JoinFileTypesBox, page));
    grid->addWidget(browserColumn(browser, page, twipsToPixelsX(BrowserWidth)), 0, 0, 2, 1);

    JoinAddButton[0] = button(QStringLiteral("Add &Left"), page);
    JoinAddButton[1] = button(QStringLiteral("Add &Right"), page);
    MatchButton = button(QStringLiteral("&Match L/R"), page);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(JoinAddButton[0]);
    middle->addWidget(JoinAddButton[1]);
    middle->addWidget(MatchButton);
    middle->addStretch();
    grid->addLayout(middle, 0, 1);

    // Each list over its own Remove, Up and Down; Swap between the two groups.
    auto* lists = new QGridLayout;
    const QString removeCaption[2] = {QStringLiteral("Re&move"), QStringLiteral("Remo&ve")};
    const QString upCaption[2] = {QStringLiteral("&Up"), QStringLiteral("U&p")};
    std::array<QHBoxLayout*, 2> listButtons{new QHBoxLayout, new QHBoxLayout};
    for (int i = 0; i < 2; ++i) {
        JoinChannelFiles[i] = new JoinListWidget(i, page);
        JoinChannelFiles[i]->header()->setStretchLastSection(false);
        JoinChannelFiles[i]->setColumnWidth(0, twipsToPixelsX(2450));
        JoinRemoveButton[i] = button(removeCaption[i], page);
        UpButton[i] = button(upCaption[i], page);
        ScrollTimer[i] = new QTimer(this);
        ScrollTimer[i]->setInterval(200);
    }
    DownLeft = button(QStringLiteral("&Down"), page);
    DownRight = button(QStringLiteral("Do&wn"), page);
    SwapButton = button(QStringLiteral("<< S&wap >>"), page);
    const std::array<QPushButton*, 2> downButtons{DownLeft, DownRight};
    for (int i = 0; i < 2; ++i) {
        for (QPushButton* b : {JoinRemoveButton[i], UpButton[i], downButtons[i]}) listButtons[i]->addWidget(b);
        lists->addWidget(JoinChannelFiles[i], 0, 2 * i);
        lists->addLayout(listButtons[i], 1, 2 * i);
        lists->setColumnStretch(2 * i, 1);
    }
    lists->addWidget(SwapButton, 1, 1);
    lists->setRowStretch(0, 1);
    grid->addLayout(lists, 0, 2);

    auto* output = new QGroupBox(QStringLiteral("Output Settings"), page);
    auto* outputRow = new QHBoxLayout(output);
    auto* timecode = new QGroupBox(QStringLiteral("Keep Timecode Information from..."), output);
    // The two option frames stack, their options in a row, so the three frames fit the window's
    // starting width with their whole titles.
    auto* timecodeColumn = new QHBoxLayout(timecode);
    TimeCodeOption[0] = new QRadioButton(QStringLiteral("Left Channel"), timecode);
    TimeCodeOption[1] = new QRadioButton(QStringLiteral("Right Channel"), timecode);
    for (auto* option : TimeCodeOption) timecodeColumn->addWidget(option);
    auto* naming = new QGroupBox(QStringLiteral("Use the name from the following as the Output File Name..."), output);
    auto* namingColumn = new QHBoxLayout(naming);
    ChannelNameOption[0] = new QRadioButton(QStringLiteral("Left Channel"), naming);
    ChannelNameOption[1] = new QRadioButton(QStringLiteral("Right Channel"), naming);
    ChannelNameOption[2] = new QRadioButton(QStringLiteral("Both (Left+Right)"), naming);
    for (auto* option : ChannelNameOption) namingColumn->addWidget(option);
    auto* destination = new QGroupBox(QStringLiteral("Send Output to..."), output);
    auto* destinationGrid = new QGridLayout(destination);
    JoinOutputDestOption[0] = new QRadioButton(QStringLiteral("Original Left Channel Source Folder(s)"), destination);
    JoinOutputDestOption[1] = new QRadioButton(QStringLiteral("Original Right Channel Source Folder(s)"), destination);
    JoinOutputDestOption[2] = new QRadioButton(QStringLiteral("This Folder..."), destination);
    JoinTargetFolderName = new QLineEdit(destination);
    JoinTargetFolderName->setToolTip(QStringLiteral("Enter a valid folder name"));
    JoinTargetFolderButton = folderButton(destination, QStringLiteral("Browse for a specific target folder"));
    for (int i = 0; i < 3; ++i) destinationGrid->addWidget(JoinOutputDestOption[i], i, 0, 1, 2);
    destinationGrid->addWidget(JoinTargetFolderName, 3, 0);
    destinationGrid->addWidget(JoinTargetFolderButton, 3, 1);
    for (auto* options : {timecodeColumn, namingColumn}) options->addStretch(1);
    narrowMargins({outputRow, timecodeColumn, namingColumn, destinationGrid}, twipsToPixelsX(90));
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
}

void MainWindow::buildAtmosTab(QGroupBox* page) {
    auto* grid = new QGridLayout(page);

    auto side = [this, page](const QString& title, QGroupBox*& frame, DriveListBox*& drives, FolderListBox*& folders,
                             FileListBox*& files, QLabel*& filesLabel, QLineEdit*& chosen, QLabel*& chosenLabel,
                             const QString& chosenCaption) {
        frame = new QGroupBox(title, page);
        auto* column = new QGridLayout(frame);
        drives = new DriveListBox(frame);
        folders = new FolderListBox(frame);
        files = new FileListBox(frame);
        files->setSelectionMode(QAbstractItemView::SingleSelection);
        filesLabel = new QLabel(QStringLiteral("WAV Files"), frame);
        chosen = new QLineEdit(frame);
        chosen->setReadOnly(true);
        chosenLabel = new QLabel(chosenCaption, frame);
        column->addWidget(drives, 0, 0);
        column->addWidget(folders, 1, 0, 2, 1);
        column->addWidget(filesLabel, 0, 1);
        column->addWidget(files, 1, 1, 2, 1);
        column->addWidget(chosenLabel, 3, 0, 1, 2);
        column->addWidget(chosen, 4, 0, 1, 2);
        return column;
    };
    QGridLayout* adm = side(QStringLiteral("BWF-ADM Wave File"), BWFADMFrame, BWFADMDriveList, BWFADMFolderList,
                            BWFADMFileList, Label9, BWFADMSelectedFileText, BWFADMLabel,
                            QStringLiteral("Selected BWF-ADM Wave File"));
    TetherCheck = new QCheckBox(QStringLiteral("Tether Standard WAV Folder"), BWFADMFrame);
    UseForOutputCheck[0] = new QCheckBox(QStringLiteral("Use as Output Folder"), BWFADMFrame);
    adm->addWidget(TetherCheck, 5, 0);
    adm->addWidget(UseForOutputCheck[0], 5, 1);
    QGridLayout* standard = side(QStringLiteral("Standard WAV File"), StandardFrame, StandardDriveList,
                                 StandardFolderList, StandardFileList, Label10, StandardSelectedFileText,
                                 StandardLabel, QStringLiteral("Selected Standard Wave File"));
    UseForOutputCheck[1] = new QCheckBox(QStringLiteral("Use as Output Folder"), StandardFrame);
    standard->addWidget(UseForOutputCheck[1], 5, 1);
    grid->addWidget(BWFADMFrame, 0, 0);
    grid->addWidget(StandardFrame, 0, 1);

    Frame7 = new QGroupBox(QStringLiteral("Send Output to..."), page);
    auto* outputGrid = new QGridLayout(Frame7);
    Label11 = new QLabel(QStringLiteral("Folder"), Frame7);
    OutputFolderText = new QLineEdit(Frame7);
    OutputFolderText->setReadOnly(true);
    OutputFolderText->setToolTip(QStringLiteral("Enter a valid folder name"));
    OutputFolderButton = folderButton(Frame7, QStringLiteral("Browse for a specific output folder, or create a new one"));
    Label12 = new QLabel(QStringLiteral("File Name"), Frame7);
    OutputFileText = new QLineEdit(Frame7);
    OutputSuffixLabel = new QLabel(QStringLiteral(".wav"), Frame7);
    outputGrid->addWidget(Label11, 0, 0);
    outputGrid->addWidget(OutputFolderText, 0, 1);
    outputGrid->addWidget(OutputFolderButton, 0, 2);
    outputGrid->addWidget(Label12, 1, 0);
    outputGrid->addWidget(OutputFileText, 1, 1);
    outputGrid->addWidget(OutputSuffixLabel, 1, 2);
    grid->addWidget(Frame7, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}
