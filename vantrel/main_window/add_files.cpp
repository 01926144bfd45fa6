/*
 * Adds sound files to the Split and Join lists, from the folder box's selection or from a desktop
 * drop. Each candidate is probed through talvorn, and only files with the channel count the tab
 * needs (two for Split, one for Join) become rows; Split rows also need the size of a regular
 * file. Rejected files are counted and reported in one information box after the loop, and an
 * empty selection gets an error box instead.
 */
#include "main_window/add_files.h"

#include "common/batch_paths.h"
#include "common/talvorn_probe.h"
#include "common/number_text.h"
#include "common/prompter.h"
#include "main_window/file_list_box.h"
#include "main_window/join_list_widget.h"
#include "main_window/list_rows.h"
#include "main_window/selected_files_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <optional>

namespace {

// Gives the free functions tr() under the "AddFiles" context that the QT_TRANSLATE_NOOP texts use.
struct AddFiles {
    Q_DECLARE_TR_FUNCTIONS(AddFiles)
};

// The rejection messages, each with the count in front.
const char* const kSplitAddRejected = QT_TRANSLATE_NOOP(
    "AddFiles",
    "%1 file(s) were not added to the Selected Files list as they are not 2-channel audio files and therefore cannot "
    "be split.");
const char* const kSplitDropRejected = QT_TRANSLATE_NOOP(
    "AddFiles",
    "%1 file(s) were not added to the Selected Files list as they are not 2-channel WAV or AIF audio files and "
    "therefore cannot be split.");
const char* const kJoinRejected = QT_TRANSLATE_NOOP(
    "AddFiles", "%1 file(s) were not added as they are not single-channel audio files and therefore cannot be joined.");

// The length of a regular file; nullopt for a folder or an unreadable entry.
std::optional<long long> regularFileSize(const QString& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path.toStdString());
    if (!fs::is_regular_file(file, ec) || ec) return std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return static_cast<long long>(size);
}

// A failed probe keeps the preset count (1 for the Join button), so opened is checked as well as
// the count.
bool accepted(const ProbeRecord& probe, int wanted) { return probe.opened && probe.channels == wanted; }

void reportRejected(QWidget* parent, long long count, const char* text) {
    // When nothing was rejected, no box is shown.
    if (count > 0)
        prompter().message(parent, AddFiles::tr(text).arg(count), AddFiles::tr("File Incompatibility"),
                           MessageIcon::Information);
}

void noFilesSelected(QWidget* parent) {
    prompter().message(parent, AddFiles::tr("No files selected."), AddFiles::tr("File Error"), MessageIcon::Critical);
}

// Appends a Split row unless its key is already listed; the view places it by its sort at once.
void writeSplitRow(SelectedFilesView* list, const QString& key, const QString& folderText, const QString& fileName,
                   long long size, bool withTooltip) {
    // Rows added with the Add button carry the folder as their tooltip; dropped rows get none.
    list->addRow(key, folderText, fileName, size, withTooltip ? folderText : QString());
}

// Writes a Join row of an Add button in front of the list's drop-highlighted row (which stays
// highlighted), or at its end; a listed key is passed over.
void writeJoinRow(JoinListWidget* list, const QString& key, const QString& text, const QString& tooltip) {
    list->insertRow(list->dropHighlightRow(), key, text, tooltip);
}

}  // namespace

void addSplitFiles(QWidget* parent, const FileListBox& files, const QString& folder, SelectedFilesView& list) {
    // Checked first, so no probe runs when nothing is chosen.
    if (files.selectedItems().isEmpty()) {
        noFilesSelected(parent);
        return;
    }
    long long rejected = 0;
    const int entries = files.count();
    for (int i = 0; i < entries; ++i) {
        const QListWidgetItem* entry = files.item(i);
        if (!entry || !entry->isSelected()) continue;
        const QString name = entry->text();
        const QString path = batch_paths::withSeparator(folder) + name;
        const auto size = regularFileSize(path);
        // The preset is 0 channels, so only a probe that reports two channels passes; a folder or
        // an unreadable entry already fails on its size.
        if (!size || !accepted(probeSoundFile(path, 0), 2)) {
            ++rejected;
            continue;
        }
        writeSplitRow(&list, path, folder, name, *size, true);
    }
    reportRejected(parent, rejected, kSplitAddRejected);
}

void addJoinFiles(QWidget* parent, const FileListBox& files, const QString& folder, JoinListWidget& list) {
    // Copied first: the loop pumps events, which may change the folder or the selection.
    QStringList names;
    for (int i = 0; i < files.count(); ++i)
        if (files.item(i)->isSelected()) names << files.item(i)->text();
    if (names.isEmpty()) {
        noFilesSelected(parent);
        return;
    }
    long long rejected = 0;
    for (const QString& name : names) {
        const QString path = batch_paths::withSeparator(folder) + name;
        const ProbeRecord probe = probeSoundFile(path, 1);
        if (accepted(probe, 1)) {
            QApplication::processEvents();
            writeJoinRow(&list, path, name, path);
        } else if (probe.channels > 1) {
            ++rejected;
        }
    }
    reportRejected(parent, rejected, kJoinRejected);
}

void addDroppedFiles(QWidget* parent, QAbstractItemView* target, const QMimeData* data) {
    // Drops without URLs, or onto another kind of view, are ignored without a message.
    if (!data || !data->hasUrls()) return;
    auto* splitList = qobject_cast<SelectedFilesView*>(target);
    auto* joinList = qobject_cast<JoinListWidget*>(target);
    if (!splitList && !joinList) return;
    QStringList dropped;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) dropped << url.toLocalFile();
    if (dropped.isEmpty()) return;

    long long rejected = 0;
    for (const QString& name : dropped) {
        // Folder and name are split from the cleaned form, so "/a/./b//c.wav" gives the folder
        // /a/b and the name c.wav.
        const std::filesystem::path clean(QDir::cleanPath(name).toStdString());
        const QString folder = batch_paths::withSeparator(QString::fromStdString(clean.parent_path().string()));
        const QString fileName = QString::fromStdString(clean.filename().string());
        const QString path = folder + fileName;
        const auto size = regularFileSize(path);
        // Split drops need two channels and Join drops one; the probe preset is 0, so the count
        // has to come from the file.
        const int wanted = splitList ? 2 : 1;
        // An empty name, as for the root folder, is rejected too.
        if (fileName.isEmpty() || !size || !accepted(probeSoundFile(path, 0), wanted)) {
            ++rejected;
            continue;
        }
        if (splitList)
            writeSplitRow(splitList, path, folder, fileName, *size, false);
        else
            joinList->appendRow(path, fileName);  // a desktop drop always appends
    }
    // For Split, the drop message names WAV and AIF; for Join, it is the same text the Add button
    // uses.
    reportRejected(parent, rejected, splitList ? kSplitDropRejected : kJoinRejected);
}
