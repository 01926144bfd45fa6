// The drive list of a file browser: the mounted volumes, by mount point.
#pragma once

#include <QComboBox>

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);

    // The mount point of the chosen volume ("/" when none could be listed).
    QString drive() const;
    // Chooses the volume that holds `path` (its deepest mount point); emits the change signal
    // when the choice changes. False when no listed volume holds it.
    bool setDrive(const QString& path);
    // Lists the mounted volumes again, keeping the chosen one when it is still mounted.
    void refresh();

    // The mount point of the volume that holds `path`, or an empty text.
    static QString mountPointOf(const QString& path, const QStringList& mountPoints);

signals:
    void driveChanged(const QString& drive);
};
