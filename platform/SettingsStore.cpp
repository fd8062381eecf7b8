#include "SettingsStore.h"

#include "ComponentRecords.h"
#include "Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace
{
// Why an existing settings file cannot be taken as the program's settings, or empty when it can. A
// file QSettings reads without complaint may still be binary garbage (a NUL byte), which a settings
// file the program wrote never holds.
QString unreadable(const QString& file, const QSettings& settings)
{
    QFile f(file);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read (%1)").arg(f.errorString());
    if (f.readAll().contains('\0'))
        return QStringLiteral("is not a text file");
    if (settings.status() != QSettings::NoError)
        return QStringLiteral("is not in the settings format");
    return {};
}
} // namespace

QString SettingsStore::DefaultFolder()
{
    return ComponentRecords::ConfigFolder();
}

SettingsStore::SettingsStore(QString folder) : m_folder(std::move(folder)) {}

SettingsStore::~SettingsStore()
{
    if (m_settings)
        m_settings->sync();
}

QString SettingsStore::FileFor(const QString& application) const
{
    return m_folder + QLatin1Char('/') + application + QStringLiteral(".ini");
}

QSettings& SettingsStore::open(const QString& application) const
{
    if (!m_settings || m_application != application) {
        if (m_settings)
            m_settings->sync();
        const QString file = FileFor(application);
        m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
        if (const QString why = unreadable(file, *m_settings); !why.isEmpty()) {
            // Keep the file aside for the user, start from the defaults, and let the next save write
            // a good file in its place.
            m_settings.reset();
            const QString aside = file + QStringLiteral(".bad");
            QFile::remove(aside);
            if (QFile::rename(file, aside))
                Diagnostic(QStringLiteral("the settings file %1 %2; it was set aside as %3 and the "
                                          "defaults are used")
                               .arg(file, why, aside));
            else
                Diagnostic(QStringLiteral("the settings file %1 %2 and could not be set aside as %3; the "
                                          "defaults are used")
                               .arg(file, why, aside));
            m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
        }
        m_application = application;
    }
    return *m_settings;
}

QString SettingsStore::GetSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& defaultValue) const
{
    const QVariant v = open(application).value(section + QLatin1Char('/') + key);
    if (!v.isValid())
        return defaultValue;
    // A text with commas must come back as the text, not as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void SettingsStore::SaveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value)
{
    QDir().mkpath(m_folder);
    open(application).setValue(section + QLatin1Char('/') + key, value);
}

bool SettingsStore::Flush(QString* why)
{
    if (!m_settings)
        return true;
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    if (why)
        *why = QStringLiteral("cannot write %1").arg(m_settings->fileName());
    return false;
}

namespace
{
std::unique_ptr<SettingsStore>& current()
{
    static std::unique_ptr<SettingsStore> store;
    return store;
}
} // namespace

SettingsStore& Settings()
{
    if (!current())
        current() = std::make_unique<SettingsStore>();
    return *current();
}

void SetSettingsFolder(const QString& folder)
{
    current() = std::make_unique<SettingsStore>(folder);
}
