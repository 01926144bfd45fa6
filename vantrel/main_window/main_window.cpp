#include "main_window/main_window.h"

#include "batch/about_box.h"
#include "batch/match_dialog.h"
#include "batch/results_window.h"
#include "common/application_icon.h"
#include "common/screen_fit.h"
#include "main_window/least_size_button.h"
#include "main_window/page_scroll_area.h"
#include "main_window/tab_event_hooks.h"
#include "main_window/twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowIcon(applicationIcon());
    showAbout_ = [](QWidget* owner) { showAboutBox(owner); };
    showResults_ = [this](const BatchSnapshot& job) {
        const BatchKind kind = job.kind;
        // The tab lists its files again at the end of the batch, so new files show.
        showResultsWindow(job, this, [this, kind] {
            if (kind == BatchKind::Split) split_->SplitFileBox()->refresh();
            if (kind == BatchKind::Join) join_->JoinFileBox()->refresh();
        });
    };
    showMatch_ = [this](const MatchSource& source) { return showMatchDialog(source, this); };
    buildMenus();
    buildShell();
    connectShell();
    fitToScreen(false);
}

MainWindow::~MainWindow() = default;

int MainWindow::twipsToPixelsX(double twips) const { return ::twipsToPixelsX(*this, twips); }
int MainWindow::twipsToPixelsY(double twips) const { return ::twipsToPixelsY(*this, twips); }
double MainWindow::pixelsToTwipsX(int pixels) const { return ::pixelsToTwipsX(*this, pixels); }
double MainWindow::pixelsToTwipsY(int pixels) const { return ::pixelsToTwipsY(*this, pixels); }

void MainWindow::buildMenus() {
    mnuFileMain = menuBar()->addMenu(tr("&File"));
    mnuFileExit = mnuFileMain->addAction(tr("E&xit"));
    mnuFileExit->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    mnuWindowMain = menuBar()->addMenu(tr("&Window"));
    mnuWindowCentre = mnuWindowMain->addAction(tr("&Centre"));
    mnuWindowCentre->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    mnuHelpMain = menuBar()->addMenu(tr("&Help"));
    mnuHelpAbout = mnuHelpMain->addAction(tr("&About"));
    mnuHelpAbout->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    const std::pair<QObject*, const char*> names[] = {
        {mnuFileMain, "mnuFileMain"},         {mnuFileExit, "mnuFileExit"}, {mnuWindowMain, "mnuWindowMain"},
        {mnuWindowCentre, "mnuWindowCentre"}, {mnuHelpMain, "mnuHelpMain"}, {mnuHelpAbout, "mnuHelpAbout"}};
    for (const auto& [item, name] : names) item->setObjectName(QLatin1String(name));
    connect(mnuFileExit, &QAction::triggered, this, &MainWindow::mnuFileExit_Click);
    connect(mnuWindowCentre, &QAction::triggered, this, &MainWindow::mnuWindowCentre_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &MainWindow::mnuHelpAbout_Click);
}

// Layouts keep the arrangement of the window's starting size (tab strip, the selected tab's frame
// over its page area, Execute and Exit centred below) while every control gets the room its text
// needs at any font; the window's minimum size follows from them, within the screen's room.
void MainWindow::buildShell() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* clientColumn = new QVBoxLayout(client);
    clientColumn->setContentsMargins(twipsToPixelsX(60), twipsToPixelsY(90), twipsToPixelsX(60), twipsToPixelsY(90));

    MainFrame = new QFrame;
    MainFrame->setFrameShape(QFrame::NoFrame);
    auto* frameColumn = new QVBoxLayout(MainFrame);
    frameColumn->setContentsMargins(0, twipsToPixelsY(390), 0, 0);
    MainTab = new QTabWidget(MainFrame);
    frameColumn->addWidget(MainTab);
    pageArea_ = new PageScrollArea(client);
    pageArea_->setWidget(MainFrame);
    clientColumn->addWidget(pageArea_, 1);

    const std::array<QString, 3> captions = {tr("Split"), tr("Join"), tr("Atmos")};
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
        ActionFrame[i]->setObjectName(QStringLiteral("ActionFrame%1").arg(i));
    }

    ExecuteButton = new LeastSizeButton(tr("Execute"), {twipsToPixelsX(2385), twipsToPixelsY(555)}, client);
    ExitButton = new LeastSizeButton(tr("E&xit"), {twipsToPixelsX(2385), twipsToPixelsY(585)}, client);
    auto* buttonRow = new QHBoxLayout;
    buttonRow_ = buttonRow;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ExecuteButton);
    buttonRow->addSpacing(twipsToPixelsX(232));
    buttonRow->addWidget(ExitButton);
    buttonRow->addStretch(1);
    clientColumn->addLayout(buttonRow);

    MainFrame->setObjectName(QStringLiteral("MainFrame"));
    MainTab->setObjectName(QStringLiteral("MainTab"));
    ExecuteButton->setObjectName(QStringLiteral("ExecuteButton"));
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
}

void MainWindow::connectShell() {
    connect(MainTab, &QTabWidget::currentChanged, this, &MainWindow::MainTab_Click);
    connect(ExitButton, &QPushButton::clicked, this, &MainWindow::ExitButton_Click);
    connect(ExecuteButton, &QPushButton::clicked, this, &MainWindow::ExecuteButton_Click);
    connect(join_, &JoinPage::matchRequested, this, &MainWindow::MatchButton_Click);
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

// Match L/R: the dialog works on the Join tab's folder and file list; the pairs it gives replace
// both Join lists.
void MainWindow::MatchButton_Click() {
    if (!showMatch_) return;
    MatchSource source;
    source.shownFolder = join_->JoinDirBox()->path();
    source.filesFolder = join_->JoinFileBox()->path();
    for (int i = 0; i < join_->JoinFileBox()->count(); ++i) source.fileNames << join_->JoinFileBox()->fileName(i);
    source.joinFolder = join_->JoinDirBox()->path();
    if (const std::optional<MatchedPairs> pairs = showMatch_(source))
        join_->setPairs(pairs->leftPaths, pairs->rightPaths);
}

void MainWindow::applyTabStates() {
    split_->applyStates();
    join_->applyStates();
    atmos_->applyStates();
    split_->SetExample();
}

void MainWindow::fitToScreen(bool resizeToStart) {
    const QSize room = roomOnScreen(*this);
    // What the window needs besides the pages: the menu bar, the margins and the Execute and Exit row.
    const QMargins margins = centralWidget()->layout()->contentsMargins();
    const int below = centralWidget()->layout()->spacing() + buttonRow_->minimumSize().height();
    const QSize around(margins.left() + margins.right(),
                       menuBar()->sizeHint().height() + margins.top() + margins.bottom() + below);
    const QSize limit = room - around;
    // Where the pages are too tall for the screen, the band above the tab strip gives up its room
    // first; only what is still missing then scrolls.
    const int band = twipsToPixelsY(390);
    QLayout* frameColumn = MainFrame->layout();
    frameColumn->setContentsMargins(0, band, 0, 0);
    const QSize least = MainFrame->minimumSizeHint();
    const int bar = least.width() > limit.width() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    const int excess = least.height() + bar - limit.height();
    if (excess > 0) frameColumn->setContentsMargins(0, std::max(0, band - excess), 0, 0);
    pageArea_->setLimit(limit);
    if (resizeToStart)
        resize(QSize(twipsToPixelsX(16000), twipsToPixelsY(10500)).boundedTo(room));
    else if (isVisible() && (width() > room.width() || height() > room.height()))
        resize(size().boundedTo(room));
}

bool MainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
        // Another screen, scale or font changes the room the pages may ask for.
        case QEvent::ScreenChangeInternal:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Show:
            fitToScreen(false);
            break;
        default:
            break;
    }
    return handled;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}
