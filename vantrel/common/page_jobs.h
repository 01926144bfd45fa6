// The job each tab page gives as a plain value: its lists, checks, naming and folder options. Execute,
// the batches and the Match dialog work on these values, never on the window's controls.
#pragma once

#include <QChar>
#include <QString>
#include <vector>

// One row of the Split tab's Selected Files list.
struct SplitRow {
    QString folder;  // the row's Folder text
    QString path;    // the row's key: the source file's full path
    bool checked = false;
};

// The Split tab: every row, checked or not, and how the outputs are named and where they go.
struct SplitOptions {
    std::vector<SplitRow> rows;
    bool toTargetFolder = false;  // "This Folder..." chosen instead of the source folders
    QString targetFolder;         // its text, as typed
    QChar separator = u'.';       // first character of the separator entry
    bool upperCase = false;       // channel letters L/R instead of l/r
    bool swap = false;            // left channel to the file with the right letter
};

enum class JoinDestination { LeftFolder = 0, RightFolder = 1, TargetFolder = 2 };
enum class JoinNameOption { LeftName = 0, RightName = 1, Combined = 2 };
// "Keep Timecode Information from...": the input whose broadcast (bext) record a joined WAV carries.
enum class JoinTimecode { Left = 0, Right = 1 };

// The Join tab: the two ordered lists (row i of each is pair i) and the output options.
struct JoinOptions {
    std::vector<QString> leftPaths;   // keys of the left list, in order
    std::vector<QString> rightPaths;  // keys of the right list, in order
    JoinDestination destination = JoinDestination::LeftFolder;
    QString targetFolder;  // as typed
    JoinNameOption name = JoinNameOption::Combined;
    JoinTimecode timecode = JoinTimecode::Left;
};

// The Atmos tab: the two chosen files and where the mux goes, as the boxes show them.
struct AtmosJob {
    QString bwfAdmFile;
    QString standardFile;
    QString outputFolder;
    QString outputName;  // as typed, untrimmed, without ".wav"
};
