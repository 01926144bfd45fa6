/*
 * Packs and unpacks the custom drag payloads. joinRowData writes a row reference as UTF-8 text
 * "list, newline, row, newline, key" under kJoinRowType, and joinRowFrom splits it at the first
 * two newlines, so the two must keep that layout. A file-list drag carries a one-byte payload that
 * is tested only by its format. localFilesFrom keeps just the local-file URLs of a drop.
 */
#include "main_window/join_tab_drag_mime.h"

#include <QMimeData>
#include <QUrl>

namespace dragdata {

QMimeData* joinRowData(const JoinRowRef& ref) {
    auto* data = new QMimeData;
    const QString payload = QString::number(ref.list) + QChar('\n') + QString::number(ref.row) + QChar('\n') + ref.key;
    data->setData(kJoinRowType, payload.toUtf8());
    return data;
}

std::optional<JoinRowRef> joinRowFrom(const QMimeData* data) {
    if (!data || !data->hasFormat(kJoinRowType)) return std::nullopt;
    const QString payload = QString::fromUtf8(data->data(kJoinRowType));
    const qsizetype first = payload.indexOf(QChar('\n'));
    const qsizetype second = first < 0 ? -1 : payload.indexOf(QChar('\n'), first + 1);
    if (second < 0) return std::nullopt;
    bool listOk = false;
    bool rowOk = false;
    JoinRowRef ref;
    ref.list = payload.left(first).toInt(&listOk);
    ref.row = payload.mid(first + 1, second - first - 1).toInt(&rowOk);
    // Everything after the second newline is the key, so a key that holds newlines still reads
    // back whole.
    ref.key = payload.mid(second + 1);
    // A bad number, a list other than 0 or 1, or a negative row rejects the whole payload.
    if (!listOk || !rowOk || (ref.list != 0 && ref.list != 1) || ref.row < 0) return std::nullopt;
    return ref;
}

QMimeData* fileListData() {
    auto* data = new QMimeData;
    data->setData(kFileListType, QByteArray("1"));
    return data;
}

bool isFileListDrag(const QMimeData* data) { return data && data->hasFormat(kFileListType); }

QStringList localFilesFrom(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

}  // namespace dragdata
