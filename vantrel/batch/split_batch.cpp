#include "batch/split_batch.h"

#include "batch/staged_file.h"
#include "common/batch_paths.h"
#include "common/file_identity.h"
#include "common/library_binding.h"
#include "common/sound_shape.h"
#include "common/talvorn_context.h"
#include "common/talvorn_probe.h"
#include "common/worker_call.h"

#include <QCoreApplication>
#include <optional>

using batch_log::kEndOfLine;

namespace {

struct SplitBatch {
    Q_DECLARE_TR_FUNCTIONS(SplitBatch)
};

QString overwriteQuestion(const QString& source) {
    return SplitBatch::tr(
               "One (or both) of the specified target channel files for %1 already exists.\r\n\r\n"
               "Do you wish to overwrite the existing file(s)?")
        .arg(source);
}

// The broadcast record of a WAV source, when it has one.
std::optional<SF_BROADCAST_INFO> sourceBroadcastRecord(const QString& path) {
    const ProbeRecord probe = probeSoundFile(path, 1);
    if (!probe.opened || probe.has_bext != 1) return std::nullopt;
    return probe.bext;
}

// True when both finished outputs read back as mono files of the source's length and rate (of one
// length and rate when libsndfile cannot read the source).
bool outputsReadBack(const QString& source, const QString& left, const QString& right) {
    const SoundShape l = readSoundShape(left);
    const SoundShape r = readSoundShape(right);
    SoundShape expected = readSoundShape(source);
    if (!expected.opened) expected = l;
    for (const SoundShape& out : {l, r})
        if (!out.opened || out.channels != 1 || out.frames != expected.frames || out.samplerate != expected.samplerate)
            return false;
    return true;
}

// Splits `source` into the two named files; true only when both are complete and in place.
bool splitOneSource(const QString& source, const SplitNames& names, const std::optional<SF_BROADCAST_INFO>& bext) {
    // Declared before the context, so the context is ended (and has let go of the files) before
    // any staged file is removed.
    StagedFiles outputs;
    TalvornContext context;
    if (!context.started()) return false;
    int channels = 2;
    const QByteArray sourceBytes = source.toUtf8();
    // A source that can no longer be opened, or that no longer has two channels, gets no outputs.
    if (talvorn_binding::add_input(context.handle(), sourceBytes.constData(), channels) != 1 || channels != 2)
        return false;
    if (!outputs.add(names.left) || !outputs.add(names.right)) return false;
    const QString targets[2] = {names.left, names.right};
    for (int k = 0; k < 2; ++k) {
        int index = 0;
        const QByteArray outBytes = outputs.stagingPath(k).toUtf8();
        if (talvorn_binding::add_output(context.handle(), outBytes.constData(), index) != 1) return false;
        if (bext && batch_paths::isWavExtension(batch_paths::extension(targets[k]))) {
            SF_BROADCAST_INFO record = *bext;
            talvorn_binding::adj_output_bext(context.handle(), index, record);
        }
    }
    const bool split = talvorn_binding::do_split(context.handle()) == 1;
    // Ending the context writes the outputs' headers; an output whose header failed is not usable.
    const bool ended = context.end();
    if (!split || !ended) return false;
    // Both outputs must read back whole before either replaces anything.
    return outputsReadBack(source, outputs.stagingPath(0), outputs.stagingPath(1)) && outputs.commit();
}

}  // namespace

SplitNames splitOutputNames(const SplitRow& row, const SplitOptions& options) {
    using namespace batch_paths;
    const QString folder = withSeparator(options.toTargetFolder ? options.targetFolder : row.folder);
    const QString prefix = folder + baseName(row.path) + options.separator;
    const QString ext = extension(row.path);
    const QString tail = ext.isEmpty() ? QString() : u'.' + ext;
    const QChar leftLetter = options.upperCase ? u'L' : u'l';
    const QChar rightLetter = options.upperCase ? u'R' : u'r';
    return {prefix + leftLetter + tail, prefix + rightLetter + tail};
}

SplitNames applySwap(const SplitNames& names, bool swap) { return swap ? SplitNames{names.right, names.left} : names; }

BatchOutcome runSplitBatch(const SplitOptions& options, BatchHost& host, OverwritePrompt& prompt,
                           const BatchClock& clock) {
    BatchOutcome outcome;
    host.appendLog(batch_log::openingLine(SplitBatch::tr("Split Audio Files - "), clock()));
    host.appendLog(batch_log::ruler());
    host.pumpEvents();

    const int rowCount = static_cast<int>(options.rows.size());
    int handled = 0;
    bool yesToAll = false;
    host.setProgressRange(rowCount);
    for (int i = 1; i <= rowCount; ++i) {
        const SplitRow& row = options.rows[static_cast<size_t>(i - 1)];
        if (row.checked) {
            // A Cancel click seen at the last pump stops the batch before this row starts.
            if (host.cancelRequested()) {
                host.appendLog(batch_log::cancelledLine());
                break;
            }
            const SplitNames names = splitOutputNames(row, options);
            bool doIt = true;
            if (!yesToAll && (fileExistsAt(names.left) || fileExistsAt(names.right))) {
                const OverwriteAnswer answer = prompt.ask(overwriteQuestion(row.path));
                if (answer == OverwriteAnswer::Cancel) break;
                if (answer == OverwriteAnswer::YesToAll) yesToAll = true;
                if (answer == OverwriteAnswer::No) doIt = false;
            }
            QString result = SplitBatch::tr("Skipped");
            if (doIt) {
                bool ok = false;
                // The row's library calls run off the GUI thread, which goes on handling events.
                runWhileHandlingEvents([&] {
                    std::optional<SF_BROADCAST_INFO> bext;
                    if (batch_paths::isWavExtension(batch_paths::extension(row.path)))
                        bext = sourceBroadcastRecord(row.path);
                    ok = splitOneSource(row.path, applySwap(names, options.swap), bext);
                });
                result = ok ? SplitBatch::tr("OK") : SplitBatch::tr("Failed");
                if (ok) recordNewFolder(outcome.newFolders, batch_paths::withSeparator(row.folder));
            }
            ++handled;
            host.appendLog(QString::number(i) + QStringLiteral(". ") + row.path + QStringLiteral("--->") + result +
                           kEndOfLine);
            host.pumpEvents();
        }
        host.setProgressValue(i);
    }
    host.appendLog(batch_log::ruler());
    host.appendLog(SplitBatch::tr("Files processed: ") + QString::number(handled) + kEndOfLine);
    return outcome;
}
