// The Join batch: row i of the left list and row i of the right list become one stereo file.
#include "batch/batch_log_text.h"
#include "batch/batch_paths.h"
#include "batch/batch_run.h"
#include "common/file_identity.h"
#include "batch/join_names.h"
#include "batch/join_pair_checks.h"
#include "batch/sound_shape.h"
#include "batch/staged_file.h"
#include "batch/talvorn_context.h"
#include "batch/talvorn_probe.h"
#include "common/library_binding.h"
#include "common/worker_call.h"

#include <algorithm>
#include <filesystem>

using batch_log::kEndOfLine;

namespace {

const QString kFailed = QStringLiteral("Failed");

QString overwriteQuestion(const QString& output) {
    return QStringLiteral("The file ") + output +
           QStringLiteral(" already exists.\r\n\r\nDo you wish to overwrite it?");
}

bool copyFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()),
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

struct JoinInputs {
    QString left;
    QString right;
};

// True when the finished output reads back as two channels of the inputs' length and rate.
bool outputReadsBack(const QString& output, const QString& leftInput) {
    const SoundShape out = readSoundShape(output);
    SoundShape expected = readSoundShape(leftInput);
    if (!expected.opened) expected = out;  // a container libsndfile cannot open by name (BW64)
    return out.opened && out.channels == 2 && out.frames == expected.frames && out.samplerate == expected.samplerate;
}

// Joins the pair into `names.outputPath`, returning the result text. Nothing the user has is
// changed unless the job succeeded: the output and the backup are written under temporary names and
// put in place together at the end.
QString joinOnePair(const QString& leftPath, const QString& rightPath, const JoinNames& names) {
    ProbeRecord left = probeSoundFile(leftPath, 1);
    ProbeRecord right = probeSoundFile(rightPath, 1);
    if (!left.opened || !right.opened) return kFailed;
    if (QString mismatch = joinPairMismatch(left, right); !mismatch.isEmpty()) return mismatch;

    JoinInputs inputs{leftPath, rightPath};
    // The backup comes first in the set: it is in place before the output replaces an input.
    StagedFiles staged;
    int outputIndex = 0;
    if (!names.backupPath.isEmpty()) {
        // Replacing the backup path must not replace an input.
        if (sameFile(names.backupPath, leftPath) || sameFile(names.backupPath, rightPath)) return kFailed;
        // The backup keeps the input that the output replaces; when the output replaces no input
        // it keeps the input whose name the output takes.
        const bool leftReplaced = sameFile(names.outputPath, leftPath);
        const bool rightReplaced = sameFile(names.outputPath, rightPath);
        const bool fromLeft = leftReplaced || (!rightReplaced && names.namedInput == JoinSide::Left);
        const bool fromRight = rightReplaced || (!leftReplaced && names.namedInput == JoinSide::Right);
        if (!staged.add(names.backupPath) || !copyFile(fromLeft ? leftPath : rightPath, staged.stagingPath(0)))
            return kFailed;
        // The backed-up input is read from its copy.
        if (fromLeft) inputs.left = staged.stagingPath(0);
        if (fromRight) inputs.right = staged.stagingPath(0);
        outputIndex = 1;
    }

    // A combined name keeps no backup: an output that would replace an input (long names cut to
    // their first 120 characters can name one) fails rather than lose that input.
    if (names.backupPath.isEmpty() && (sameFile(names.outputPath, leftPath) || sameFile(names.outputPath, rightPath)))
        return kFailed;

    if (!staged.add(names.outputPath)) return kFailed;
    TalvornContext context;
    if (!context.started()) return kFailed;
    const QByteArray leftBytes = inputs.left.toUtf8();
    const QByteArray rightBytes = inputs.right.toUtf8();
    const QByteArray outBytes = staged.stagingPath(outputIndex).toUtf8();
    int index = 0;
    if (talvorn_binding::add_input(context.handle(), leftBytes.constData(), left.channels) != 1 ||
        talvorn_binding::add_input(context.handle(), rightBytes.constData(), right.channels) != 1 ||
        talvorn_binding::add_output(context.handle(), outBytes.constData(), index) != 1)
        return kFailed;
    const bool combined = talvorn_binding::do_combine(context.handle()) == 1;
    // Ending the context writes the output's header; a failure there leaves it unusable.
    const bool ended = context.end();
    if (!combined || !ended) return kFailed;
    if (!outputReadsBack(staged.stagingPath(outputIndex), inputs.left)) return kFailed;
    return staged.commit() ? QStringLiteral("OK") : kFailed;
}

}  // namespace

BatchOutcome runJoinBatch(const JoinOptions& options, BatchHost& host, OverwritePrompt& prompt,
                          const BatchClock& clock) {
    BatchOutcome outcome;
    host.appendLog(batch_log::openingLine(QStringLiteral("Join Audio Files - "), clock()));
    host.appendLog(batch_log::ruler());
    host.pumpEvents();

    const int pairCount = static_cast<int>(std::min(options.leftPaths.size(), options.rightPaths.size()));
    bool yesToAll = false;
    host.setProgressRange(pairCount);
    for (int i = 1; i <= pairCount; ++i) {
        // A Cancel click seen at the last pump stops the batch before this pair starts.
        if (host.cancelRequested()) {
            host.appendLog(batch_log::cancelledLine());
            break;
        }
        const QString& leftPath = options.leftPaths[static_cast<size_t>(i - 1)];
        const QString& rightPath = options.rightPaths[static_cast<size_t>(i - 1)];
        const JoinNames names = joinOutputNames(leftPath, rightPath, options, fileExistsAt);

        bool doIt = true;
        if (!yesToAll && fileExistsAt(names.outputPath)) {
            const OverwriteAnswer answer = prompt.ask(overwriteQuestion(names.outputPath));
            if (answer == OverwriteAnswer::Cancel) break;
            if (answer == OverwriteAnswer::YesToAll) yesToAll = true;
            if (answer == OverwriteAnswer::No) doIt = false;
        }
        QString result = QStringLiteral("Skipped");
        // The pair's library calls run off the GUI thread, which goes on handling events.
        if (doIt) runWhileHandlingEvents([&] { result = joinOnePair(leftPath, rightPath, names); });
        if (result == QStringLiteral("OK")) {
            if (options.destination == JoinDestination::LeftFolder)
                recordNewFolder(outcome.newFolders, names.leftFolder);
            if (options.destination == JoinDestination::RightFolder)
                recordNewFolder(outcome.newFolders, names.rightFolder);
        }

        const bool hasBackup = !names.backupPath.isEmpty();
        const QString backupLine = QStringLiteral("(Backup: ") + names.backupPath + u')' + kEndOfLine;
        host.appendLog(QStringLiteral("File ") + QString::number(i) + kEndOfLine);
        host.appendLog(QStringLiteral("Left: ") + leftPath + kEndOfLine);
        if (hasBackup && options.destination == JoinDestination::LeftFolder) host.appendLog(backupLine);
        host.appendLog(QStringLiteral("Right: ") + rightPath + kEndOfLine);
        if (hasBackup && options.destination == JoinDestination::RightFolder) host.appendLog(backupLine);
        host.appendLog(QStringLiteral("Joining as: ") + names.outputPath + kEndOfLine);
        host.appendLog(QStringLiteral("Result: ") + result + kEndOfLine);
        host.pumpEvents();
        host.setProgressValue(i);
    }
    host.appendLog(batch_log::ruler());
    host.pumpEvents();
    return outcome;
}
