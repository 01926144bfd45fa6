#include "batch/match_dialog.h"

#include "batch/batch_paths.h"
#include "batch/talvorn_probe.h"
#include "common/prompter.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

namespace {

const QString kMatchingError = QStringLiteral("Matching Error");

// The busy pointer while files are probed.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

MatchDialog::MatchDialog(Setup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("Match"));
    setWindowTitle(QStringLiteral("Match"));
    setModal(true);

    DescriptionLabel = new QLabel(this);
    DescriptionLabel->setWordWrap(true);
    DescriptionLabel->setText(QStringLiteral(
        "This feature of Vantrel will attempt to populate the Left and Right channel file lists on the main "
        "screen with matching pairs of mono audio files (WAV and AIF only) from the designated folder.  When "
        "joined, the files will result in a merged stereo file.\n\n"
        "Note: files are paired by their audio properties alone (length, sample rate, bit depth, format), "
        "never by their names.  Please check that the right files are paired before joining."));
    SrcFolderName = new QLineEdit(this);
    SrcFolderName->setToolTip(QStringLiteral("Enter a valid folder name"));
    SrcFolderName->setText(setup_.shownFolder);
    LeftList = new QListWidget(this);
    RightList = new QListWidget(this);
    for (QListWidget* list : {LeftList, RightList}) list->setSelectionMode(QAbstractItemView::SingleSelection);
    MatchButton = new QPushButton(QStringLiteral("&Match"), this);
    AcceptButton = new QPushButton(QStringLiteral("&Accept"), this);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    for (QPushButton* b : {MatchButton, AcceptButton, CancelButton}) b->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(DescriptionLabel, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Selected Source Folder"), this), 1, 0, 1, 2);
    layout->addWidget(SrcFolderName, 2, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Left Channel Mono Files"), this), 3, 0);
    layout->addWidget(new QLabel(QStringLiteral("Right Channel Mono Files"), this), 3, 1);
    layout->addWidget(LeftList, 4, 0);
    layout->addWidget(RightList, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MatchButton);
    buttons->addStretch(1);
    buttons->addWidget(AcceptButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons, 5, 0, 1, 2);
    resize(640, 480);

    connect(MatchButton, &QPushButton::clicked, this, &MatchDialog::MatchButton_Click);
    connect(AcceptButton, &QPushButton::clicked, this, &MatchDialog::AcceptButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(LeftList, &QListWidget::currentRowChanged, this, [this] { followSelection(LeftList, RightList); });
    connect(RightList, &QListWidget::currentRowChanged, this, [this] { followSelection(RightList, LeftList); });

    FillLeftBox();
}

// Candidates are the mono sound files of the list, under their real names: a lower-cased name
// would name another file, or none, on a case-sensitive file system.
void MatchDialog::FillLeftBox() {
    records_.clear();
    LeftList->clear();
    const QString folder = batch_paths::withSeparator(setup_.filesFolder);
    for (const QString& name : setup_.fileNames) {
        BusyPointer busy;
        const ProbeRecord probe = probeSoundFile(folder + name, 1);
        if (!probe.opened || probe.channels != 1) continue;
        records_.push_back(matchInfoFromProbe(name, probe));
        LeftList->addItem(name);
    }
}

void MatchDialog::MatchButton_Click() {
    if (LeftList->count() < 2) {
        prompter().message(this, QStringLiteral("There needs to be at least 2 files to test for a match."),
                           kMatchingError, MessageIcon::Critical);
        return;
    }
    BusyPointer busy;
    const auto pairs = pairCandidates(records_);
    QStringList left, right;
    for (const auto& [first, second] : pairs) {
        left << records_[static_cast<size_t>(first)].file_name;
        right << records_[static_cast<size_t>(second)].file_name;
    }
    LeftList->clear();
    LeftList->addItems(left);
    RightList->clear();
    RightList->addItems(right);
    MatchButton->setEnabled(false);
}

void MatchDialog::AcceptButton_Click() {
    if (LeftList->count() == 0 && RightList->count() == 0) {
        prompter().message(this, QStringLiteral("No files have been matched."), kMatchingError, MessageIcon::Critical);
        return;
    }
    if (LeftList->count() != RightList->count()) {
        prompter().message(this, QStringLiteral("The number of Left and Right channel files do not match."),
                           kMatchingError, MessageIcon::Critical);
        return;
    }
    if (!prompter().askYesNo(
            this,
            QStringLiteral("You are about to replace the designated Left and Right Channel files on "
                           "the main screen with those listed above.\nAre you sure you wish to proceed?"),
            QStringLiteral("Vantrel"), MessageIcon::None))
        return;
    const QString folder = batch_paths::withSeparator(setup_.joinFolder);
    QStringList leftKeys, leftNames, rightKeys, rightNames;
    for (int i = 0; i < LeftList->count(); ++i) {
        leftNames << LeftList->item(i)->text();
        leftKeys << folder + LeftList->item(i)->text();
    }
    for (int i = 0; i < RightList->count(); ++i) {
        rightNames << RightList->item(i)->text();
        rightKeys << folder + RightList->item(i)->text();
    }
    if (setup_.replaceJoinLists) setup_.replaceJoinLists(leftKeys, leftNames, rightKeys, rightNames);
    accept();
}

// Selecting a row in one list selects the same row in the other and scrolls it alike.
void MatchDialog::followSelection(QListWidget* from, QListWidget* to) {
    if (following_) return;
    following_ = true;
    const int row = from->currentRow();
    if (row >= 0 && row < to->count() && to->currentRow() != row) to->setCurrentRow(row);
    to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
    following_ = false;
}
