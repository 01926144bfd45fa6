#include "batch/join_batch.h"

#include "batch/staged_file.h"
#include "common/batch_paths.h"
#include "common/file_identity.h"
#include "common/library_binding.h"
#include "common/sound_shape.h"
#include "common/talvorn_context.h"
#include "common/worker_call.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>

using batch_log::kEndOfLine;

namespace {

struct JoinBatch {
    Q_DECLARE_TR_FUNCTIONS(JoinBatch)
};

constexpr int kBaseLimit = 120;

// The last two characters of a base, or nothing for a base shorter than two.
QString suffixOf(const QString& base) { return base.size() >= 2 ? base.right(2) : QString(); }
QString stemOf(const QString& base) { return base.size() >= 2 ? base.left(base.size() - 2) : base; }

// A separator (".", "-" or "_") and a channel letter, or the empty suffix of a base shorter than two
// characters. Looked up exactly: "*" is a legal file-name character here, so a substring test on a
// "*"-separated marker table would also take suffixes such as "l*" or "*.".
bool isChannelMarker(const QString& suffix) {
    if (suffix.isEmpty()) return true;
    if (suffix.size() != 2) return false;
    const QChar separator = suffix.at(0);
    const QChar letter = suffix.at(1);
    return (separator == u'.' || separator == u'-' || separator == u'_') &&
           (letter == u'l' || letter == u'L' || letter == u'r' || letter == u'R');
}

QString overwriteQuestion(const QString& output) {
    return JoinBatch::tr("The file %1 already exists.\r\n\r\nDo you wish to overwrite it?").arg(output);
}

struct JoinInputs {
    QString left;
    QString right;
};

// True when the finished output reads back as two channels of the inputs' length and rate.
bool outputReadsBack(const QString& output, const QString& leftInput) {
    const SoundShape out = readSoundShape(output);
    SoundShape expected = readSoundShape(leftInput);
    if (!expected.opened) expected = out;  // an input libsndfile cannot read
    return out.opened && out.channels == 2 && out.frames == expected.frames && out.samplerate == expected.samplerate;
}

// How one pair ended: joined, refused by a check (its text), or failed.
struct PairResult {
    bool joined = false;
    QString mismatch;
};
const PairResult kFailed{};

// Joins the pair into `names.outputPath`. Nothing the user has is changed unless the job
// succeeded: the output and the backup are written under temporary names and put in place together
// at the end.
PairResult joinOnePair(const QString& leftPath, const QString& rightPath, const JoinNames& names,
                       JoinTimecode timecode) {
    ProbeRecord left = probeSoundFile(leftPath, 1);
    ProbeRecord right = probeSoundFile(rightPath, 1);
    if (!left.opened || !right.opened) return kFailed;
    if (QString mismatch = joinPairMismatch(left, right); !mismatch.isEmpty()) return {false, mismatch};
    // The timecode comes from the input the option names, probed under its own name before any
    // backup copy stands in for it; only a WAV output takes a broadcast record.
    const ProbeRecord& timed = timecode == JoinTimecode::Right ? right : left;
    std::optional<SF_BROADCAST_INFO> bext;
    if (timed.has_bext == 1 && batch_paths::isWavExtension(batch_paths::extension(names.outputPath))) bext = timed.bext;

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
        if (!staged.addCopyOf(names.backupPath, fromLeft ? leftPath : rightPath)) return kFailed;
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
    if (bext) {
        SF_BROADCAST_INFO record = *bext;
        talvorn_binding::adj_output_bext(context.handle(), index, record);
    }
    const bool combined = talvorn_binding::do_combine(context.handle()) == 1;
    // Ending the context writes the output's header; a failure there leaves it unusable.
    const bool ended = context.end();
    if (!combined || !ended) return kFailed;
    if (!outputReadsBack(staged.stagingPath(outputIndex), inputs.left)) return kFailed;
    return staged.commit() ? PairResult{true, {}} : kFailed;
}

}  // namespace

QString combinedJoinName(const QString& leftBase, const QString& rightBase) {
    const QString left = leftBase.left(kBaseLimit);
    const QString right = rightBase.left(kBaseLimit);
    const bool marked = isChannelMarker(suffixOf(left)) || isChannelMarker(suffixOf(right));
    if (marked && stemOf(left) == stemOf(right)) return stemOf(left);
    if (left == right) return left;
    return left + u'+' + right;
}

JoinNames joinOutputNames(const QString& leftPath, const QString& rightPath, const JoinOptions& options,
                          bool (*exists)(const QString&)) {
    using namespace batch_paths;
    JoinNames names;
    names.leftFolder = parentFolder(leftPath);
    names.rightFolder = parentFolder(rightPath);
    switch (options.destination) {
        case JoinDestination::LeftFolder:
            names.outputFolder = names.leftFolder;
            break;
        case JoinDestination::RightFolder:
            names.outputFolder = names.rightFolder;
            break;
        case JoinDestination::TargetFolder:
            names.outputFolder = withSeparator(options.targetFolder);
            break;
    }
    const QString leftExt = extension(leftPath);
    const auto dotted = [](const QString& ext) { return ext.isEmpty() ? QString() : u'.' + ext; };
    if (options.name == JoinNameOption::Combined) {
        names.outputPath = names.outputFolder + combinedJoinName(baseName(leftPath), baseName(rightPath)) +
                           QStringLiteral("_L+R") + dotted(leftExt);
        return names;
    }
    const bool left = options.name == JoinNameOption::LeftName;
    const QString& named = left ? leftPath : rightPath;
    names.outputPath = names.outputFolder + fileName(named);
    if (exists(names.outputPath)) {
        names.backupPath = parentFolder(names.outputPath) + baseName(names.outputPath) + QStringLiteral(".orig") +
                           dotted(extension(named));
        names.namedInput = left ? JoinSide::Left : JoinSide::Right;
    }
    return names;
}

QString joinPairMismatch(const ProbeRecord& left, const ProbeRecord& right) {
    // One depth can hold two encodings (32-bit integers and floats, mu-law and A-law): the joined
    // file takes one, and the other input's samples would be converted into it.
    if (left.bits != right.bits || left.is_float != right.is_float || left.encoding != right.encoding)
        return JoinBatch::tr("Bit depth mismatch");
    if (left.block_align != right.block_align) return JoinBatch::tr("Frame size mismatch");
    if (left.dataSize != right.dataSize) return JoinBatch::tr("File size mismatch");
    if (left.channels != 1) return JoinBatch::tr("Left channel file is not mono");
    if (right.channels != 1) return JoinBatch::tr("Right channel file is not mono");
    if (left.samplerate != right.samplerate) return JoinBatch::tr("Sample rate mismatch");
    return {};
}

BatchOutcome runJoinBatch(const JoinOptions& options, BatchHost& host, OverwritePrompt& prompt,
                          const BatchClock& clock) {
    BatchOutcome outcome;
    host.appendLog(batch_log::openingLine(JoinBatch::tr("Join Audio Files - "), clock()));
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
        std::optional<PairResult> pair;
        // The pair's library calls run off the GUI thread, which goes on handling events.
        if (doIt) runWhileHandlingEvents([&] { pair = joinOnePair(leftPath, rightPath, names, options.timecode); });
        QString result = JoinBatch::tr("Skipped");
        if (pair && pair->joined)
            result = JoinBatch::tr("OK");
        else if (pair)
            result = pair->mismatch.isEmpty() ? JoinBatch::tr("Failed") : pair->mismatch;
        if (pair && pair->joined) {
            if (options.destination == JoinDestination::LeftFolder)
                recordNewFolder(outcome.newFolders, names.leftFolder);
            if (options.destination == JoinDestination::RightFolder)
                recordNewFolder(outcome.newFolders, names.rightFolder);
        }

        const bool hasBackup = !names.backupPath.isEmpty();
        const QString backupLine = JoinBatch::tr("(Backup: %1)").arg(names.backupPath) + kEndOfLine;
        host.appendLog(JoinBatch::tr("File %1").arg(i) + kEndOfLine);
        host.appendLog(JoinBatch::tr("Left: ") + leftPath + kEndOfLine);
        if (hasBackup && options.destination == JoinDestination::LeftFolder) host.appendLog(backupLine);
        host.appendLog(JoinBatch::tr("Right: ") + rightPath + kEndOfLine);
        if (hasBackup && options.destination == JoinDestination::RightFolder) host.appendLog(backupLine);
        host.appendLog(JoinBatch::tr("Joining as: ") + names.outputPath + kEndOfLine);
        host.appendLog(JoinBatch::tr("Result: ") + result + kEndOfLine);
        host.pumpEvents();
        host.setProgressValue(i);
    }
    host.appendLog(batch_log::ruler());
    host.pumpEvents();
    return outcome;
}
