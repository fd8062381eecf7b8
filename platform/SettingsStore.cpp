#include "SettingsStore.h"

#include "ComponentRecords.h"

#include <QDir>
#include <QFile>
#include <QSettings>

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
        if (m_settings->status() != QSettings::NoError) {
            // An unreadable or malformed file: keep it aside for the user, start from the defaults, and
            // let the next save write a good file in its place.
            m_settings.reset();
            QFile::remove(file + QStringLiteral(".bad"));
            QFile::rename(file, file + QStringLiteral(".bad"));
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
