#include "main_window/main_window.h"

#include "batch/about_box.h"
#include "batch/match_dialog.h"
#include "batch/results_window.h"
#include "main_window/least_size_button.h"
#include "main_window/tab_event_hooks.h"
#include "main_window/twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstddef>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    showAbout = [](QWidget* owner) { showAboutBox(owner); };
    showResults = [](MainWindow& owner) { showResultsWindow(owner); };
    showMatch = [](MainWindow& owner) { showMatchDialog(owner); };
    buildMenus();
    buildShell();
    connectShell();
}

MainWindow::~MainWindow() = default;

int MainWindow::twipsToPixelsX(double twips) const { return ::twipsToPixelsX(*this, twips); }
int MainWindow::twipsToPixelsY(double twips) const { return ::twipsToPixelsY(*this, twips); }
double MainWindow::pixelsToTwipsX(int pixels) const { return ::pixelsToTwipsX(*this, pixels); }
double MainWindow::pixelsToTwipsY(int pixels) const { return ::pixelsToTwipsY(*this, pixels); }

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

    const std::array<QString, 3> captions = {QStringLiteral("Split"), QStringLiteral("Join"), QStringLiteral("Atmos")};
    std::array<QWidget*, 3> areas{};
    for (std::size_t i = 0; i < areas.size(); ++i) {
        areas[i] = new QWidget;
        MainTab->addTab(areas[i], captions[i]);
    }
    split_ = new SplitPage(areas[0]);
    join_ = new JoinPage(areas[1]);
    atmos_ = new AtmosPage(areas[2]);
    ActionFrame = {split_, join_, atmos_};
    for (std::size_t i = 0; i < areas.size(); ++i) {
        auto* areaColumn = new QVBoxLayout(areas[i]);
        areaColumn->setContentsMargins(0, 0, 0, 0);
        // A hidden page keeps its claim on the window's size, so switching tabs never resizes it.
        QSizePolicy policy = ActionFrame[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        ActionFrame[i]->setSizePolicy(policy);
        areaColumn->addWidget(ActionFrame[i]);
        ActionFrame[i]->setVisible(i == 0);
    }

    ExecuteButton = new LeastSizeButton(QStringLiteral("Execute"), {twipsToPixelsX(2385), twipsToPixelsY(555)}, client);
    ExitButton = new LeastSizeButton(QStringLiteral("E&xit"), {twipsToPixelsX(2385), twipsToPixelsY(585)}, client);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ExecuteButton);
    buttonRow->addSpacing(twipsToPixelsX(232));
    buttonRow->addWidget(ExitButton);
    buttonRow->addStretch(1);
    clientColumn->addLayout(buttonRow);

    MainTab->setObjectName(QStringLiteral("MainTab"));
    ExecuteButton->setObjectName(QStringLiteral("ExecuteButton"));
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
}

void MainWindow::connectShell() {
    connect(MainTab, &QTabWidget::currentChanged, this, &MainWindow::MainTab_Click);
    connect(ExitButton, &QPushButton::clicked, this, &MainWindow::ExitButton_Click);
    connect(ExecuteButton, &QPushButton::clicked, this, &MainWindow::ExecuteButton_Click);
    connect(join_, &JoinPage::matchRequested, this, [this] {
        if (showMatch) showMatch(*this);
    });
    // The pointer over any page and off the Join lists ends their auto-scroll.
    for (QGroupBox* frame : ActionFrame) {
        frame->setMouseTracking(true);
        hookEvents(frame, [this](QEvent* event) {
            if (event->type() == QEvent::MouseMove) join_->stopScrolling();
            return false;
        });
    }
    applyTabStates();
}

void MainWindow::applyTabStates() {
    split_->applyStates();
    join_->applyStates();
    atmos_->applyStates();
    split_->SetExample();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}
