// Points the settings store, the runtime folder and the current directory of a test program at a
// temporary folder. Create it in initTestCase, before anything opens the store (Qt keeps the
// store's location for the life of the process).
#pragma once

#include "main_window/settings_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class SettingsSandbox {
public:
    SettingsSandbox() {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("run"));
        root.mkpath(QStringLiteral("work"));
        QFile::setPermissions(root.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("run")).toUtf8());
        QDir::setCurrent(root.filePath(QStringLiteral("work")));
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString workFolder() const { return path(QStringLiteral("work")); }
    static QString storeFile() { return SettingsStore::fileName(); }
    // Empties the store.
    static void clearStore() { QFile::remove(storeFile()); }
    // Writes one stored text as an older run (or a hand edit) would have left it.
    static void seed(const QString& sectionKey, const QString& value) {
        QSettings store(storeFile(), QSettings::IniFormat);
        store.setValue(sectionKey, value);
    }
    // Every "SECTION/Key" with its text.
    static QMap<QString, QString> storedValues() {
        QSettings store(storeFile(), QSettings::IniFormat);
        QMap<QString, QString> values;
        for (const QString& key : store.allKeys()) values[key] = store.value(key).toString();
        return values;
    }

    QTemporaryDir dir;
};
