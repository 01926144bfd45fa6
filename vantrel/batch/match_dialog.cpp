/*
 * Runs a modal dialog that probes the Join tab's file list, keeps the mono files as candidates,
 * and on Match pairs them by equal audio properties into two side-by-side lists. The constructor
 * builds the widgets and calls FillLeftBox, which fills records_ and LeftList together.
 * MatchButton_Click pairs records_ and refills both lists with names. AcceptButton_Click turns the
 * rows into full paths under joinFolder and stores them in accepted_, which showMatchDialog hands
 * back after exec returns.
 */
#include "batch/match_dialog.h"

#include "common/application_icon.h"
#include "common/batch_paths.h"
#include "common/prompter.h"
#include "common/screen_fit.h"
#include "common/shared_state.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <tuple>

namespace {

// The busy pointer while files are probed.
struct BusyPointer {
    // The wait cursor stays set for the object's lifetime and the destructor undoes it, so an
    // early return or a continue still restores it.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    // Copies are deleted so that each object pairs exactly one set with one restore on Qt's
    // override-cursor stack.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Ties references to the ten compared fields into one tuple, so tuple equality compares them field
// by field; file_name is left out, so names never affect pairing.
auto properties(const MatchFileInfo& i) {
    return std::tie(i.spare, i.bits, i.block_align, i.dataSize, i.channels, i.samplerate, i.is_float, i.big_endian,
                    i.data_offset, i.has_bext);
}

}  // namespace

// spare is not copied from the probe, so it stays 0 in every record built here.
MatchFileInfo matchInfoFromProbe(const QString& fileName, const ProbeRecord& probe) {
    MatchFileInfo info;
    info.file_name = fileName;
    info.bits = probe.bits;
    info.block_align = probe.block_align;
    info.dataSize = probe.dataSize;
    info.channels = probe.channels;
    info.samplerate = probe.samplerate;
    info.is_float = probe.is_float;
    info.big_endian = probe.big_endian;
    info.data_offset = probe.data_offset;
    info.has_bext = probe.has_bext;
    return info;
}

bool sameAudioFormat(const MatchFileInfo& a, const MatchFileInfo& b) { return properties(a) == properties(b); }

// Greedy first fit. With formats A,B,A,A,B, record 0 takes 2 and record 1 takes 4. Record 2 is
// skipped as taken, and record 3 finds no free later A, so the result is (0,2),(1,4) and record 3
// is left out. The partner a record gets depends only on list order.
std::vector<std::pair<int, int>> pairCandidates(const std::vector<MatchFileInfo>& candidates) {
    const int n = static_cast<int>(candidates.size());
    std::vector<bool> taken(static_cast<size_t>(n), false);
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < n; ++i) {
        if (taken[static_cast<size_t>(i)]) continue;
        for (int j = i + 1; j < n; ++j) {
            if (taken[static_cast<size_t>(j)]) continue;
            if (sameAudioFormat(candidates[static_cast<size_t>(i)], candidates[static_cast<size_t>(j)])) {
                taken[static_cast<size_t>(i)] = taken[static_cast<size_t>(j)] = true;
                pairs.emplace_back(i, j);
                break;
            }
        }
    }
    return pairs;
}

MatchDialog::MatchDialog(MatchSource source, QWidget* parent) : QDialog(parent), source_(std::move(source)) {
    setObjectName(QStringLiteral("Match"));
    setWindowTitle(tr("Match"));
    setWindowIcon(applicationIcon());
    setModal(true);

    DescriptionLabel = new QLabel(this);
    DescriptionLabel->setWordWrap(true);
    DescriptionLabel->setText(
        tr("This feature of Vantrel will attempt to populate the Left and Right channel file lists on the main "
           "screen with matching pairs of mono audio files (WAV and AIF only) from the designated folder.  When "
           "joined, the files will result in a merged stereo file.\n\n"
           "Note: files are paired by their audio properties alone (length, sample rate, bit depth, format), "
           "never by their names.  Please check that the right files are paired before joining."));
    SrcFolderName = new QLineEdit(this);
    SrcFolderName->setToolTip(tr("Enter a valid folder name"));
    SrcFolderName->setText(source_.shownFolder);
    LeftList = new QListWidget(this);
    RightList = new QListWidget(this);
    for (QListWidget* list : {LeftList, RightList}) list->setSelectionMode(QAbstractItemView::SingleSelection);
    MatchButton = new QPushButton(tr("&Match"), this);
    AcceptButton = new QPushButton(tr("&Accept"), this);
    CancelButton = new QPushButton(tr("&Cancel"), this);
    // With autoDefault off, no button becomes the dialog's default, so Enter in the folder field
    // presses neither Match nor Accept.
    for (QPushButton* b : {MatchButton, AcceptButton, CancelButton}) b->setAutoDefault(false);
    const std::pair<QObject*, const char*> names[] = {{DescriptionLabel, "DescriptionLabel"},
                                                      {SrcFolderName, "SrcFolderName"},
                                                      {LeftList, "LeftList"},
                                                      {RightList, "RightList"},
                                                      {MatchButton, "MatchButton"},
                                                      {AcceptButton, "AcceptButton"},
                                                      {CancelButton, "CancelButton"}};
    for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));

    auto* layout = new QGridLayout(this);
    layout->addWidget(DescriptionLabel, 0, 0, 1, 2);
    layout->addWidget(new QLabel(tr("Selected Source Folder"), this), 1, 0, 1, 2);
    layout->addWidget(SrcFolderName, 2, 0, 1, 2);
    layout->addWidget(new QLabel(tr("Left Channel Mono Files"), this), 3, 0);
    layout->addWidget(new QLabel(tr("Right Channel Mono Files"), this), 3, 1);
    layout->addWidget(LeftList, 4, 0);
    layout->addWidget(RightList, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MatchButton);
    buttons->addStretch(1);
    buttons->addWidget(AcceptButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons, 5, 0, 1, 2);
    resizeWithinScreen(*this, {640, 480});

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
    // records_ and LeftList are cleared and filled together, so row k of LeftList is record k
    // until Match replaces the lists.
    records_.clear();
    LeftList->clear();
    const QString folder = batch_paths::withSeparator(source_.filesFolder);
    for (const QString& name : source_.fileNames) {
        // There is one BusyPointer per file: the wait cursor is set before each probe and restored
        // at the end of each pass, including passes for skipped files.
        BusyPointer busy;
        const ProbeRecord probe = probeSoundFile(folder + name, 1);
        // Files that fail to open or have other than one channel appear in neither records_ nor
        // LeftList.
        if (!probe.opened || probe.channels != 1) continue;
        records_.push_back(matchInfoFromProbe(name, probe));
        LeftList->addItem(name);
    }
}

void MatchDialog::MatchButton_Click() {
    // This counts candidates, not pairs: two files of different formats pass this check, and Match
    // then leaves both lists empty.
    if (LeftList->count() < 2) {
        prompter().message(this, tr("There needs to be at least 2 files to test for a match."), tr("Matching Error"),
                           MessageIcon::Critical);
        return;
    }
    BusyPointer busy;
    // The indices refer to records_, which Match leaves untouched.
    const auto pairs = pairCandidates(records_);
    QStringList left, right;
    // first goes left and second goes right, so row k of both lists is pair k, ordered by each
    // pair's earlier file.
    for (const auto& [first, second] : pairs) {
        left << records_[static_cast<size_t>(first)].file_name;
        right << records_[static_cast<size_t>(second)].file_name;
    }
    LeftList->clear();
    LeftList->addItems(left);
    RightList->clear();
    RightList->addItems(right);
    // Match is one-shot: nothing in this dialog enables the button again.
    MatchButton->setEnabled(false);
}

void MatchDialog::AcceptButton_Click() {
    // Before Match, RightList is empty, so Accept with candidates listed fails the count check
    // below instead. This check fires when Match found no pairs.
    if (LeftList->count() == 0 && RightList->count() == 0) {
        prompter().message(this, tr("No files have been matched."), tr("Matching Error"), MessageIcon::Critical);
        return;
    }
    if (LeftList->count() != RightList->count()) {
        prompter().message(this, tr("The number of Left and Right channel files do not match."), tr("Matching Error"),
                           MessageIcon::Critical);
        return;
    }
    // Answering No leaves the dialog open with its lists as they are.
    if (!prompter().askYesNo(this,
                             tr("You are about to replace the designated Left and Right Channel files on the main "
                                "screen with those listed above.\nAre you sure you wish to proceed?"),
                             vantrel::kApplicationTitle, MessageIcon::None))
        return;
    // Each key is joinFolder, ended with a separator, followed by the listed name; row k of
    // leftPaths and rightPaths is pair k.
    const QString folder = batch_paths::withSeparator(source_.joinFolder);
    MatchedPairs pairs;
    for (int i = 0; i < LeftList->count(); ++i) pairs.leftPaths << folder + LeftList->item(i)->text();
    for (int i = 0; i < RightList->count(); ++i) pairs.rightPaths << folder + RightList->item(i)->text();
    accepted_ = std::move(pairs);
    accept();
}

// Selecting a row in one list selects the same row in the other and scrolls it alike.
void MatchDialog::followSelection(QListWidget* from, QListWidget* to) {
    // setCurrentRow on `to` emits currentRowChanged, which would call this back the other way;
    // following_ drops that echo so the lists don't bounce.
    if (following_) return;
    following_ = true;
    const int row = from->currentRow();
    // The row is mirrored only when the other list has it; before Match, RightList is empty and
    // gets no selection.
    if (row >= 0 && row < to->count() && to->currentRow() != row) to->setCurrentRow(row);
    // The scroll position is copied even when the row isn't, which keeps the lists aligned row for
    // row.
    to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
    following_ = false;
}

// The result is empty after Cancel, Escape or the close box, since only AcceptButton_Click sets
// accepted_.
std::optional<MatchedPairs> showMatchDialog(const MatchSource& source, QWidget* parent) {
    MatchDialog dialog(source, parent);
    dialog.exec();
    return dialog.accepted();
}
