#include "batch/join_names.h"

#include "batch/batch_paths.h"

using namespace batch_paths;

namespace {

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
