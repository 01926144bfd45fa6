// The checks that Execute makes on each tab before anything runs, as plain functions over a snapshot
// of the controls, so that their order and texts can be tested without a window.
#pragma once

#include <QString>

#include <functional>
#include <optional>

// The control that takes the focus after a refusal.
enum class FocusTarget {
    None,
    SplitTargetFolderName,
    JoinTargetFolderName,
    BWFADMFileList,
    StandardFileList,
    OutputFolderButton,
    OutputFolderText,
    OutputFileText,
};

struct ExecuteRefusal {
    QString text;
    QString title;
    FocusTarget focus = FocusTarget::None;
};

using FolderExists = std::function<bool(const QString& path)>;

struct SplitExecuteState {
    bool toThisFolder = false;  // "This Folder..." chosen
    QString targetFolder;       // as typed
    int checkedRows = 0;
};

struct JoinExecuteState {
    bool toThisFolder = false;
    QString targetFolder;
    int leftRows = 0;
    int rightRows = 0;
};

struct AtmosExecuteState {
    QString bwfAdmFile;    // text of the selected BWF-ADM file box
    QString standardFile;  // text of the selected standard WAV file box
    QString outputFolder;
    QString outputName;  // as typed, untrimmed
    bool folderButtonVisible = true;
};

std::optional<ExecuteRefusal> checkSplitExecute(const SplitExecuteState& state, const FolderExists& folderExists);
std::optional<ExecuteRefusal> checkJoinExecute(const JoinExecuteState& state, const FolderExists& folderExists);
// Also refuses a name that a paste made unsafe and an output path that names one of the inputs.
std::optional<ExecuteRefusal> checkAtmosExecute(const AtmosExecuteState& state);

QString splitConfirmationText(int checkedRows);
QString joinConfirmationText(int pairs);

// The name with leading and trailing blanks removed (blanks only, as the name box shows them).
QString trimBlanks(const QString& text);
// Folder, a separator unless it ends with one, the trimmed name and ".wav".
QString atmosOutputPath(const QString& folder, const QString& outputName);

// The report after the muxer returned `result`: text, title and whether it is a success.
struct MuxReport {
    QString text;
    QString title;
    bool success = false;
};
MuxReport muxReport(int result, const QString& outputPath);
