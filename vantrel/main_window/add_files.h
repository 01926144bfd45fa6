// The probe-and-accept rule of the Split and Join lists: a file enters a list only when talvorn
// opens it with the wanted channel count; duplicates are passed over silently and the rejected
// files are reported once per operation, over `parent`.
#pragma once

#include <QString>

class FileListBox;
class JoinListWidget;
class QAbstractItemView;
class QMimeData;
class QWidget;
class SelectedFilesView;

// Add ->: the file list's selected 2-channel files into the Selected Files list.
void addSplitFiles(QWidget* parent, const FileListBox& files, const QString& folder, SelectedFilesView& list);
// Add Left / Add Right: the file list's selected single-channel files into a Join list.
void addJoinFiles(QWidget* parent, const FileListBox& files, const QString& folder, JoinListWidget& list);
// Files dropped from the desktop onto the Selected Files list or one of the Join lists.
void addDroppedFiles(QWidget* parent, QAbstractItemView* target, const QMimeData* data);
