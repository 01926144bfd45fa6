// The file list of a file browser: the files of one folder that match a pattern such as
// "*.wav;*.aif" (split at ";", matched without regard to case), sorted by name.
#pragma once

#include <QListWidget>

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Lists `folder`; false (and nothing changes) when it is no readable folder.
    bool setPath(const QString& folder);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    // Lists the folder again (the selection is lost).
    void refresh();
    // The file name of an entry.
    QString fileName(int row) const;
    // The file name of the current entry, or an empty text.
    QString currentFileName() const;

    // Whether `name` matches one of the ";"-separated patterns.
    static bool matches(const QString& name, const QString& patterns);

private:
    bool fill(const QString& folder);
    QString path_;
    QString pattern_ = QStringLiteral("*.wav");
};
