#include "main_window/execute_checks.h"

#include "batch/batch_paths.h"
#include "common/file_identity.h"
#include "main_window/atmos_tab_output_name.h"

namespace {

const QString kOutputFolderError = QStringLiteral("Output Folder Error");
const QString kFileSelectionError = QStringLiteral("File Selection Error");
const QString kFolderSpecificationError = QStringLiteral("Folder Specification Error");
const QString kFileSpecificationError = QStringLiteral("File Specification Error");

std::optional<ExecuteRefusal> checkTargetFolder(bool toThisFolder, const QString& folder, FocusTarget focus,
                                                const FolderExists& folderExists) {
    if (!toThisFolder) return std::nullopt;
    if (folder.isEmpty())
        return ExecuteRefusal{QStringLiteral("You haven't specified a target folder for the output."),
                              kOutputFolderError, focus};
    if (!folderExists(folder))
        return ExecuteRefusal{QStringLiteral("The specified target folder doesn't exist."), kOutputFolderError, focus};
    return std::nullopt;
}

}  // namespace

std::optional<ExecuteRefusal> checkSplitExecute(const SplitExecuteState& state, const FolderExists& folderExists) {
    if (auto refusal =
            checkTargetFolder(state.toThisFolder, state.targetFolder, FocusTarget::SplitTargetFolderName, folderExists))
        return refusal;
    if (state.checkedRows <= 0)
        return ExecuteRefusal{QStringLiteral("No files selected for processing."), kFileSelectionError,
                              FocusTarget::None};
    return std::nullopt;
}

std::optional<ExecuteRefusal> checkJoinExecute(const JoinExecuteState& state, const FolderExists& folderExists) {
    if (auto refusal =
            checkTargetFolder(state.toThisFolder, state.targetFolder, FocusTarget::JoinTargetFolderName, folderExists))
        return refusal;
    if (state.leftRows == 0 && state.rightRows == 0)
        return ExecuteRefusal{QStringLiteral("No Left or Right Channel Channel files are listed for joining."),
                              kFileSelectionError, FocusTarget::None};
    if (state.leftRows == 0)
        return ExecuteRefusal{QStringLiteral("No Left Channel files are listed for joining."), kFileSelectionError,
                              FocusTarget::None};
    if (state.rightRows == 0)
        return ExecuteRefusal{QStringLiteral("No Right Channel files are listed for joining."), kFileSelectionError,
                              FocusTarget::None};
    return std::nullopt;
}

std::optional<ExecuteRefusal> checkAtmosExecute(const AtmosExecuteState& state) {
    if (state.bwfAdmFile.isEmpty() && state.standardFile.isEmpty())
        return ExecuteRefusal{QStringLiteral("You haven't selected either of the required source WAV files."),
                              kFileSelectionError, FocusTarget::BWFADMFileList};
    if (state.bwfAdmFile.isEmpty())
        return ExecuteRefusal{QStringLiteral("You haven't selected a BWF-ADM WAV file."), kFileSelectionError,
                              FocusTarget::BWFADMFileList};
    if (state.standardFile.isEmpty())
        return ExecuteRefusal{QStringLiteral("You haven't selected a Standard WAV file."), kFileSelectionError,
                              FocusTarget::StandardFileList};
    if (state.outputFolder.isEmpty())
        // The folder button is hidden while a source folder serves as output folder.
        return ExecuteRefusal{
            QStringLiteral("You haven't specified a folder for the output."), kFolderSpecificationError,
            state.folderButtonVisible ? FocusTarget::OutputFolderButton : FocusTarget::OutputFolderText};
    // A name of blanks would give the hidden file ".wav".
    if (trimBlanks(state.outputName).isEmpty())
        return ExecuteRefusal{QStringLiteral("You haven't specified an output file name."), kFolderSpecificationError,
                              FocusTarget::OutputFileText};
    // A pasted name is not filtered: keep the output inside the chosen folder.
    if (!isSafeOutputName(trimBlanks(state.outputName)))
        return ExecuteRefusal{
            QStringLiteral("The output file name cannot contain \"/\" and cannot be \".\" or \"..\"."),
            kFolderSpecificationError, FocusTarget::OutputFileText};
    if (state.bwfAdmFile == state.standardFile)
        return ExecuteRefusal{QStringLiteral("The BWF-ADM WAV file cannot be the same as the Standard WAV file."),
                              kFileSpecificationError, FocusTarget::StandardFileList};
    // Writing over a source while reading it would lose that source.
    const QString output = atmosOutputPath(state.outputFolder, state.outputName);
    if (sameFile(output, state.bwfAdmFile) || sameFile(output, state.standardFile))
        return ExecuteRefusal{QStringLiteral("The output file cannot be one of the source WAV files."),
                              kFileSpecificationError, FocusTarget::OutputFileText};
    return std::nullopt;
}

QString splitConfirmationText(int checkedRows) {
    return QStringLiteral(
               "You are about to replicate the selected %1 file(s) into separate Left and Right channels to "
               "the target folder(s).\nAre you sure you wish to proceed?")
        .arg(checkedRows);
}

QString joinConfirmationText(int pairs) {
    return QStringLiteral(
               "You are about to join the %1 paired Left and Right channel files into combined stereo files "
               "to the target folder(s).\nAre you sure you wish to proceed?")
        .arg(pairs);
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QChar(' ')) ++first;
    while (last > first && text.at(last - 1) == QChar(' ')) --last;
    return text.mid(first, last - first);
}

QString atmosOutputPath(const QString& folder, const QString& outputName) {
    return batch_paths::withSeparator(folder) + trimBlanks(outputName) + QStringLiteral(".wav");
}

MuxReport muxReport(int result, const QString& outputPath) {
    constexpr int kMuxDone = 0;
    constexpr int kMuxFramesDiffer = 4;
    if (result == kMuxDone || result == kMuxFramesDiffer)
        return {QStringLiteral("Output File ") + outputPath + QStringLiteral(" Created."), QStringLiteral("Success!"),
                true};
    return {QStringLiteral("There was an error creating the output file."), QStringLiteral("Output File Error"), false};
}
