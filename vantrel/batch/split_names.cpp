/*
 * Builds a Split row's two output paths from the row's folder or the target folder, the source's
 * base name, the separator, an l or r letter and the source's extension, and can exchange them.
 */
#include "batch/split_names.h"

#include "batch/batch_paths.h"

using namespace batch_paths;

SplitNames splitOutputNames(const SplitRow& row, const SplitOptions& options) {
    const QString folder = withSeparator(options.toTargetFolder ? options.targetFolder : row.folder);
    const QString prefix = folder + baseName(row.path) + options.separator;
    const QString ext = extension(row.path);
    // A source with no extension gives outputs with none. For example, folder /a, path /a/song.wav
    // and separator _ give /a/song_l.wav and /a/song_r.wav.
    const QString tail = ext.isEmpty() ? QString() : u'.' + ext;
    const QChar leftLetter = options.upperCase ? u'L' : u'l';
    const QChar rightLetter = options.upperCase ? u'R' : u'r';
    return {prefix + leftLetter + tail, prefix + rightLetter + tail};
}

SplitNames applySwap(const SplitNames& names, bool swap) { return swap ? SplitNames{names.right, names.left} : names; }
