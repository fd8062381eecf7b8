#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <memory>
#include <optional>

class QSettings;

// Per-user store of text values by application, section and key. One INI file per application,
// `<folder>/<application>.ini`, one group per section.
class SettingsStore
{
public:
    // $XDG_CONFIG_HOME/Tavisent (default ~/.config/Tavisent).
    static QString DefaultFolder();

    explicit SettingsStore(QString folder = DefaultFolder());
    ~SettingsStore();

    QString GetSetting(const QString& application, const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // The stored text, or nothing when the key is absent (an empty text is a stored value).
    std::optional<QString> StoredSetting(const QString& application, const QString& section,
                                         const QString& key) const;
    void SaveSetting(const QString& application, const QString& section, const QString& key,
                     const QString& value);
    // Writes what was saved to disk; fails when the file could not be written.
    Result<void> Flush();

    QString FileFor(const QString& application) const;

private:
    QSettings& open(const QString& application) const;
    // Moves the values to memory, said once, when the file's lock is anything but a regular file.
    void guardLock() const;

    QString m_folder;
    mutable QString m_application;
    mutable std::unique_ptr<QSettings> m_settings;
    mutable QString m_lockProblem; // why the file is not written, or empty
    QString m_folderProblem;       // why the folder could not be made, or empty
};

// The store the program uses; tests point it at a temporary folder.
SettingsStore& Settings();
void SetSettingsFolder(const QString& folder);
