// The one place that reads the main window's controls for a batch.
#pragma once

#include "batch/batch_snapshot.h"

class MainWindow;
class QWidget;

// The selected tab, lists and options as the batch of that tab needs them.
BatchSnapshot batchSnapshotFromWindow(const MainWindow& window);
// Lists the tab's file list again so that new files show.
void refreshFileListAfterBatch(MainWindow& window, BatchKind kind);
// The target folder that Explore opens instead of the recorded folders, when "This Folder..." is
// chosen on the tab; empty otherwise.
QString exploreTargetFolder(const MainWindow& window, BatchKind kind);
// The main window as the parent of the batch's dialogs.
QWidget* windowWidget(MainWindow& window);
