/*
 * Reads the main window's selected tab and controls into a BatchSnapshot: tab 0 is Split, tab 1 is
 * Join and any other index runs nothing, and only the chosen tab's options are filled in. After a
 * batch the same window supplies a refreshed file list, the target folder Explore may open and the
 * parent for dialogs.
 */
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
        case 0:
            return BatchKind::Split;
        case 1:
            return BatchKind::Join;
        default:
            return BatchKind::None;
    }
}

// The index of the first checked radio button, skipping null entries; 0 when none is checked, so
// no choice reads as the first option.
template <size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& options) {
    for (size_t i = 0; i < N; ++i)
        if (options[i] && options[i]->isChecked()) return static_cast<int>(i);
    return 0;
}

SplitOptions splitOptions(const MainWindow& w) {
    SplitOptions o;
    const SelectedFilesView* list = w.splitPage()->SelectedFiles();
    // One row per list entry in display order: its folder column text, key and checked state.
    for (int i = 0; i < list->rowCount(); ++i)
        o.rows.push_back(
            {list->topLevelItem(i)->text(SelectedFilesView::FolderColumn), list->keyAt(i), list->isChecked(i)});
    // Button 1 of the output destination means the target folder.
    o.toTargetFolder = checkedIndex(w.splitPage()->SplitOutputDestOption()) == 1;
    o.targetFolder = w.splitPage()->SplitTargetFolderName()->text();
    const QListWidgetItem* separator = w.splitPage()->SplitSeparatorListBox()->currentItem();
    // Only the first character of the current separator item is used; no current item or empty
    // text keeps the default.
    if (separator && !separator->text().isEmpty()) o.separator = separator->text().at(0);
    o.upperCase = checkedIndex(w.splitPage()->SplitFileChannelOption()) == 1;
    o.swap = w.splitPage()->SwapChannelCheck()->isChecked();
    return o;
}

std::vector<QString> rowKeys(const JoinListWidget* list) {
    std::vector<QString> keys;
    for (int i = 0; i < list->rowCount(); ++i) keys.push_back(list->keyAt(i));
    return keys;
}

JoinOptions joinOptions(const MainWindow& w) {
    JoinOptions o;
    o.leftPaths = rowKeys(w.joinPage()->JoinChannelFiles()[0]);
    o.rightPaths = rowKeys(w.joinPage()->JoinChannelFiles()[1]);
    // The button index is cast straight to the enum, so the buttons must be in JoinDestination's
    // order; exploreTargetFolder treats index 2 as the target folder.
    o.destination = static_cast<JoinDestination>(checkedIndex(w.joinPage()->JoinOutputDestOption()));
    o.targetFolder = w.joinPage()->JoinTargetFolderName()->text();
    // Likewise the name buttons must follow JoinNameOption's order.
    o.name = static_cast<JoinNameOption>(checkedIndex(w.joinPage()->ChannelNameOption()));
    return o;
}

}  // namespace

BatchSnapshot batchSnapshotFromWindow(const MainWindow& window) {
    BatchSnapshot snapshot;
    snapshot.kind = selectedKind(window);
    // The other tab's options stay at their defaults.
    if (snapshot.kind == BatchKind::Split) snapshot.split = splitOptions(window);
    if (snapshot.kind == BatchKind::Join) snapshot.join = joinOptions(window);
    return snapshot;
}

void refreshFileListAfterBatch(MainWindow& window, BatchKind kind) {
    if (kind == BatchKind::Split) window.splitPage()->SplitFileBox()->refresh();
    if (kind == BatchKind::Join) window.joinPage()->JoinFileBox()->refresh();
}

QString exploreTargetFolder(const MainWindow& window, BatchKind kind) {
    // Uses the same button indexes as splitOptions and joinOptions, and adds a trailing separator
    // to the folder text.
    if (kind == BatchKind::Split && checkedIndex(window.splitPage()->SplitOutputDestOption()) == 1)
        return batch_paths::withSeparator(window.splitPage()->SplitTargetFolderName()->text());
    if (kind == BatchKind::Join && checkedIndex(window.joinPage()->JoinOutputDestOption()) == 2)
        return batch_paths::withSeparator(window.joinPage()->JoinTargetFolderName()->text());
    // Empty for the other folder choices and for BatchKind::None.
    return {};
}

QWidget* windowWidget(MainWindow& window) { return &window; }
