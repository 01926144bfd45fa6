/*
 * Wraps a per-user INI QSettings named "Vantrel" for both organization and application, and
 * addresses each value as "section/key" text. Each instance opens the store when it is built and
 * syncs it when it is destroyed, so writes reach the file no later than the end of the instance's
 * scope.
 */
#include "main_window/settings_store.h"

#include <QStringList>

namespace {
const QString kApplication = QStringLiteral("Vantrel");
}

SettingsStore::SettingsStore() : settings_(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication) {}

SettingsStore::~SettingsStore() { settings_.sync(); }

QString SettingsStore::read(const QString& section, const QString& key, const QString& fallback) {
    const QVariant value = settings_.value(section + QLatin1Char('/') + key);
    if (!value.isValid()) return fallback;
    // An unquoted value with commas comes back as a list; it was meant as one text.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
    if (!value.canConvert<QString>()) return fallback;
    return value.toString();
}

void SettingsStore::write(const QString& section, const QString& key, const QString& value) {
    settings_.setValue(section + QLatin1Char('/') + key, value);
}

void SettingsStore::deleteSection(const QString& section) { settings_.remove(section); }

QString SettingsStore::fileName() {
    // Built with the same parameters as the constructor, so it names the same file.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication).fileName();
}
