// The checks that Execute makes on each tab's job before anything runs, as plain functions over the
// page's value, so that their order and texts can be tested without a window.
#pragma once

#include "common/page_jobs.h"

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
    OutputFileText,
};

struct ExecuteRefusal {
    QString text;
    QString title;
    FocusTarget focus = FocusTarget::None;
};

using FolderExists = std::function<bool(const QString& path)>;

std::optional<ExecuteRefusal> checkSplitExecute(const SplitOptions& job, const FolderExists& folderExists);
std::optional<ExecuteRefusal> checkJoinExecute(const JoinOptions& job, const FolderExists& folderExists);
// Also refuses a name that a paste made unsafe and an output path that names one of the inputs. An
// empty output folder moves the focus to the folder button (the window takes the folder box when
// the button is hidden).
std::optional<ExecuteRefusal> checkAtmosExecute(const AtmosJob& job);

// The rows with a check mark, and the complete pairs.
int checkedRowCount(const SplitOptions& job);
int pairCount(const JoinOptions& job);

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
