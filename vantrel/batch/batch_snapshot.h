// What a Split or Join batch reads from the main window, copied once before the batch starts. The
// results window is modal, so the window cannot change underneath; the copy keeps the batch logic
// free of widgets.
#pragma once

#include <QString>
#include <vector>

enum class BatchKind { None, Split, Join };

struct SplitRow {
    QString folder;  // the row's Folder text
    QString path;    // the row's key: the source file's full path
    bool checked = false;
};

struct SplitOptions {
    std::vector<SplitRow> rows;   // every row of the list, checked or not
    bool toTargetFolder = false;  // "This Folder..." chosen instead of the source folders
    QString targetFolder;         // its text
    QChar separator = u'.';       // first character of the separator entry
    bool upperCase = false;       // channel letters L/R instead of l/r
    bool swap = false;            // left channel to the file with the right letter
};

enum class JoinDestination { LeftFolder = 0, RightFolder = 1, TargetFolder = 2 };
enum class JoinNameOption { LeftName = 0, RightName = 1, Combined = 2 };

struct JoinOptions {
    std::vector<QString> leftPaths;   // keys of the left list, in order
    std::vector<QString> rightPaths;  // keys of the right list, in order
    JoinDestination destination = JoinDestination::LeftFolder;
    QString targetFolder;
    JoinNameOption name = JoinNameOption::Combined;
};

struct BatchSnapshot {
    BatchKind kind = BatchKind::None;
    SplitOptions split;
    JoinOptions join;
};
