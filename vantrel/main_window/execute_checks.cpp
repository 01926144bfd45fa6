/*
 * Holds the checks, texts and paths behind Execute, with no widgets involved. Each check returns
 * the first refusal it finds, with text, title and a control to focus, or nullopt, so the user
 * sees one error at a time. Folder existence comes in as a function, so the checks do not touch
 * the disk themselves. The counts feed the confirmation texts, and atmosOutputPath and muxReport
 * build the Atmos output path and its result message.
 */
#include "main_window/execute_checks.h"

#include "common/batch_paths.h"
#include "common/file_identity.h"
#include "main_window/atmos_tab_output_name.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// The struct exists only to give the texts here a translation context.
struct Execute {
    Q_DECLARE_TR_FUNCTIONS(Execute)
};

std::optional<ExecuteRefusal> checkTargetFolder(bool toThisFolder, const QString& folder, FocusTarget focus,
                                                const FolderExists& folderExists) {
    // The target folder is checked only when the job writes into it; otherwise an empty or missing
    // folder is accepted.
    if (!toThisFolder) return std::nullopt;
    if (folder.isEmpty())
        return ExecuteRefusal{Execute::tr("You haven't specified a target folder for the output."),
                              Execute::tr("Output Folder Error"), focus};
    if (!folderExists(folder))
        return ExecuteRefusal{Execute::tr("The specified target folder doesn't exist."),
                              Execute::tr("Output Folder Error"), focus};
    return std::nullopt;
}

ExecuteRefusal fileSelectionError(const QString& text, FocusTarget focus = FocusTarget::None) {
    return {text, Execute::tr("File Selection Error"), focus};
}

}  // namespace

int checkedRowCount(const SplitOptions& job) {
    return static_cast<int>(
        std::count_if(job.rows.begin(), job.rows.end(), [](const SplitRow& r) { return r.checked; }));
}

// The pair count is the shorter list's length, so 3 left and 5 right files report 3 pairs.
int pairCount(const JoinOptions& job) {
    return static_cast<int>(std::min(job.leftPaths.size(), job.rightPaths.size()));
}

// The target folder is checked before the row count.
std::optional<ExecuteRefusal> checkSplitExecute(const SplitOptions& job, const FolderExists& folderExists) {
    if (auto refusal =
            checkTargetFolder(job.toTargetFolder, job.targetFolder, FocusTarget::SplitTargetFolderName, folderExists))
        return refusal;
    if (checkedRowCount(job) <= 0) return fileSelectionError(Execute::tr("No files selected for processing."));
    return std::nullopt;
}

std::optional<ExecuteRefusal> checkJoinExecute(const JoinOptions& job, const FolderExists& folderExists) {
    if (auto refusal = checkTargetFolder(job.destination == JoinDestination::TargetFolder, job.targetFolder,
                                         FocusTarget::JoinTargetFolderName, folderExists))
        return refusal;
    // The both-empty case comes first, so its message names both lists instead of just one.
    if (job.leftPaths.empty() && job.rightPaths.empty())
        return fileSelectionError(Execute::tr("No Left or Right Channel Channel files are listed for joining."));
    if (job.leftPaths.empty()) return fileSelectionError(Execute::tr("No Left Channel files are listed for joining."));
    if (job.rightPaths.empty())
        return fileSelectionError(Execute::tr("No Right Channel files are listed for joining."));
    return std::nullopt;
}

// The checks run in a fixed order: source files, output folder, blank name, unsafe name, identical
// sources, then output over a source. Each refusal focuses the control that can fix it.
std::optional<ExecuteRefusal> checkAtmosExecute(const AtmosJob& job) {
    const QString specificationError = Execute::tr("Folder Specification Error");
    if (job.bwfAdmFile.isEmpty() && job.standardFile.isEmpty())
        return fileSelectionError(Execute::tr("You haven't selected either of the required source WAV files."),
                                  FocusTarget::BWFADMFileList);
    if (job.bwfAdmFile.isEmpty())
        return fileSelectionError(Execute::tr("You haven't selected a BWF-ADM WAV file."), FocusTarget::BWFADMFileList);
    if (job.standardFile.isEmpty())
        return fileSelectionError(Execute::tr("You haven't selected a Standard WAV file."),
                                  FocusTarget::StandardFileList);
    if (job.outputFolder.isEmpty())
        return ExecuteRefusal{Execute::tr("You haven't specified a folder for the output."), specificationError,
                              FocusTarget::OutputFolderButton};
    // A name of blanks would give the hidden file ".wav".
    if (trimBlanks(job.outputName).isEmpty())
        return ExecuteRefusal{Execute::tr("You haven't specified an output file name."), specificationError,
                              FocusTarget::OutputFileText};
    // A pasted name is not filtered: keep the output inside the chosen folder.
    if (!isSafeOutputName(trimBlanks(job.outputName)))
        return ExecuteRefusal{Execute::tr("The output file name cannot contain \"/\" and cannot be \".\" or \"..\"."),
                              specificationError, FocusTarget::OutputFileText};
    // This compares the path texts only; the output check below uses sameFile instead.
    if (job.bwfAdmFile == job.standardFile)
        return ExecuteRefusal{Execute::tr("The BWF-ADM WAV file cannot be the same as the Standard WAV file."),
                              Execute::tr("File Specification Error"), FocusTarget::StandardFileList};
    // Writing over a source while reading it would lose that source.
    const QString output = atmosOutputPath(job.outputFolder, job.outputName);
    if (sameFile(output, job.bwfAdmFile) || sameFile(output, job.standardFile))
        return ExecuteRefusal{Execute::tr("The output file cannot be one of the source WAV files."),
                              Execute::tr("File Specification Error"), FocusTarget::OutputFileText};
    return std::nullopt;
}

QString splitConfirmationText(int checkedRows) {
    return Execute::tr(
               "You are about to replicate the selected %1 file(s) into separate Left and Right channels to "
               "the target folder(s).\nAre you sure you wish to proceed?")
        .arg(checkedRows);
}

QString joinConfirmationText(int pairs) {
    return Execute::tr(
               "You are about to join the %1 paired Left and Right channel files into combined stereo files "
               "to the target folder(s).\nAre you sure you wish to proceed?")
        .arg(pairs);
}

// Only U+0020 is trimmed, not tabs: "  a b " gives "a b", and an all-blank name gives empty text.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QChar(' ')) ++first;
    while (last > first && text.at(last - 1) == QChar(' ')) --last;
    return text.mid(first, last - first);
}

QString atmosOutputPath(const QString& folder, const QString& outputName) {
    // The name is trimmed before ".wav" is added, so the folder "/out" and the name " mix " give
    // withSeparator("/out") followed by "mix.wav".
    return batch_paths::withSeparator(folder) + trimBlanks(outputName) + QStringLiteral(".wav");
}

// Codes 0 and 4 both count as created. Any other code, including the -1 that executeAtmos starts
// from, reports an error.
MuxReport muxReport(int result, const QString& outputPath) {
    constexpr int kMuxDone = 0;
    constexpr int kMuxFramesDiffer = 4;
    if (result == kMuxDone || result == kMuxFramesDiffer)
        return {Execute::tr("Output File %1 Created.").arg(outputPath), Execute::tr("Success!"), true};
    return {Execute::tr("There was an error creating the output file."), Execute::tr("Output File Error"), false};
}
