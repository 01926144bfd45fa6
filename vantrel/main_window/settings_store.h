// The per-user settings store: application "Vantrel", sections as groups, text values.
#pragma once

#include <QSettings>
#include <QString>

class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The stored text of section/key, or `fallback` when the key is missing or unreadable.
    QString read(const QString& section, const QString& key, const QString& fallback);
    void write(const QString& section, const QString& key, const QString& value);
    // Removes the section with all its keys.
    void deleteSection(const QString& section);

    // Where the store lives (for tests).
    static QString fileName();

private:
    QSettings settings_;
};
