// What our own drags carry: a row of a Join list (its list and row) or the selection of a file list.
// Files dragged from the desktop arrive as text/uri-list of local files.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;
class QWidget;

namespace dragdata {

inline constexpr char kJoinRowType[] = "application/x-vantrel-join-row";
inline constexpr char kFileListType[] = "application/x-vantrel-file-list";

struct JoinRowRef {
    int list = 0;  // 0 left, 1 right
    int row = 0;   // from 0
    QString key;   // the row's path when the drag began
};

QMimeData* joinRowData(const JoinRowRef& ref);
std::optional<JoinRowRef> joinRowFrom(const QMimeData* data);

QMimeData* fileListData();
bool isFileListDrag(const QMimeData* data);

// The local file paths a desktop drop carries, in the drop's order; empty when it carries none.
QStringList localFilesFrom(const QMimeData* data);

}  // namespace dragdata
