#include "batch/batch_snapshot_from_window.h"

#include "batch/batch_paths.h"
#include "main_window/main_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

namespace {

BatchKind selectedKind(const MainWindow& window) {
    switch (window.MainTab->currentIndex()) {
    case 0: return BatchKind::Split;
    case 1: return BatchKind::Join;
    default: return BatchKind::None;
    }
}

template <size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& options) {
    for (size_t i = 0; i < N; ++i)
        if (options[i] && options[i]->isChecked()) return static_cast<int>(i);
    return 0;
}

SplitOptions splitOptions(const MainWindow& w) {
    SplitOptions o;
    const SelectedFilesView* list = w.SelectedFiles;
    for (int i = 0; i < list->rowCount(); ++i)
        o.rows.push_back({list->topLevelItem(i)->text(SelectedFilesView::FolderColumn), list->keyAt(i),
                          list->isChecked(i)});
    o.toTargetFolder = checkedIndex(w.SplitOutputDestOption) == 1;
    o.targetFolder = w.SplitTargetFolderName->text();
    const QListWidgetItem* separator = w.SplitSeparatorListBox->currentItem();
    if (separator && !separator->text().isEmpty()) o.separator = separator->text().at(0);
    o.upperCase = checkedIndex(w.SplitFileChannelOption) == 1;
    o.swap = w.SwapChannelCheck->isChecked();
    return o;
}

std::vector<QString> rowKeys(const JoinListWidget* list) {
    std::vector<QString> keys;
    for (int i = 0; i < list->rowCount(); ++i) keys.push_back(list->keyAt(i));
    return keys;
}

JoinOptions joinOptions(const MainWindow& w) {
    JoinOptions o;
    o.leftPaths = rowKeys(w.JoinChannelFiles[0]);
    o.rightPaths = rowKeys(w.JoinChannelFiles[1]);
    o.destination = static_cast<JoinDestination>(checkedIndex(w.JoinOutputDestOption));
    o.targetFolder = w.JoinTargetFolderName->text();
    o.name = static_cast<JoinNameOption>(checkedIndex(w.ChannelNameOption));
    return o;
}

}  // namespace

BatchSnapshot batchSnapshotFromWindow(const MainWindow& window) {
    BatchSnapshot snapshot;
    snapshot.kind = selectedKind(window);
    if (snapshot.kind == BatchKind::Split) snapshot.split = splitOptions(window);
    if (snapshot.kind == BatchKind::Join) snapshot.join = joinOptions(window);
    return snapshot;
}

void refreshFileListAfterBatch(MainWindow& window, BatchKind kind) {
    if (kind == BatchKind::Split) window.SplitFileBox->refresh();
    if (kind == BatchKind::Join) window.JoinFileBox->refresh();
}

QString exploreTargetFolder(const MainWindow& window, BatchKind kind) {
    if (kind == BatchKind::Split && checkedIndex(window.SplitOutputDestOption) == 1)
        return batch_paths::withSeparator(window.SplitTargetFolderName->text());
    if (kind == BatchKind::Join && checkedIndex(window.JoinOutputDestOption) == 2)
        return batch_paths::withSeparator(window.JoinTargetFolderName->text());
    return {};
}

QWidget* windowWidget(MainWindow& window) { return &window; }
