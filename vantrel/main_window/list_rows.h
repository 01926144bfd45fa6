// Rows of the Split and Join lists carry their key (the file's full path) in column 0; a list
// holds each key once (compared exactly, as Linux paths are).
#pragma once

#include <QTreeWidget>

inline constexpr int kRowKeyRole = Qt::UserRole;

inline QString rowKey(const QTreeWidgetItem* row) { return row ? row->data(0, kRowKeyRole).toString() : QString(); }
inline void setRowKey(QTreeWidgetItem* row, const QString& key) { row->setData(0, kRowKeyRole, key); }

inline QTreeWidgetItem* findRowByKey(const QTreeWidget* list, const QString& key) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (rowKey(row) == key) return row;
    }
    return nullptr;
}
