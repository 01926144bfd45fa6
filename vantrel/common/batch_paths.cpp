/*
 * String helpers on paths separated by "/". The name pieces split at the last slash, then at the
 * last dot of the name.
 */
#include "common/batch_paths.h"

namespace batch_paths {

QString withSeparator(const QString& folder) {
    if (folder.endsWith(u'/')) return folder;
    return folder + u'/';
}

// With no slash, lastIndexOf gives -1, so the whole path is the name.
QString fileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString baseName(const QString& path) {
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // archive.tar.gz gives the base archive.tar and the extension gz; .hidden gives an empty base
    // and the extension hidden.
    return dot < 0 ? name : name.left(dot);
}

QString extension(const QString& path) {
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString parentFolder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // A path with no slash has no parent and gives an empty string.
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool isWavExtension(const QString& extension) { return extension.compare(u"wav", Qt::CaseInsensitive) == 0; }

}  // namespace batch_paths
