#include "platform/core/SettingsStore.h"

#include "platform/core/PlainFile.h"
#include "platform/interfaces/ComponentRecords.h"
#include "platform/interfaces/Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

namespace
{
// Why an existing settings file cannot be taken as the program's settings, or empty when it can. It
// is examined before QSettings opens it, since QSettings would block on a FIFO and read a link to
// /dev/zero until memory runs out. A file QSettings reads without complaint may still be binary
// garbage (a NUL byte), which a settings file the program wrote never holds.
Result<void> checkBeforeReading(const QString& file)
{
    const Result<std::optional<QByteArray>> contents = PlainFile::Read(file);
    if (!contents)
        return contents.failure();
    if (contents.value() && contents.value()->contains('\0'))
        return Failure{QStringLiteral("is not a text file")};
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
        Result<void> readable = checkBeforeReading(file);
        if (readable) {
            m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
            if (m_settings->status() != QSettings::NoError)
                readable = Failure{QStringLiteral("is not in the settings format")};
        }
        if (!readable) {
            const QString why = readable.why();
            // Keep the file aside for the user, start from the defaults, and let the next save write
            // a good file in its place. The name itself is moved (a link stays a link), never copied.
            m_settings.reset();
            const QString aside = file + QStringLiteral(".bad");
            QFile::remove(aside);
            if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) == 0)
                Diagnostic(QStringLiteral("the settings file %1 %2; it was set aside as %3 and the "
                                          "defaults are used")
                               .arg(file, why, aside));
            else
                Diagnostic(QStringLiteral("the settings file %1 %2 and could not be set aside as %3; the "
                                          "defaults are used")
                               .arg(file, why, aside));
            // Where the name still holds something that must not be read, the values live in memory
            // only and Flush says they could not be written.
            const bool stillThere = QFileInfo(file).exists() || QFileInfo(file).isSymLink();
            m_settings = std::make_unique<QSettings>(
                stillThere && !checkBeforeReading(file) ? QString() : file, QSettings::IniFormat);
        }
        m_application = application;
    }
    return *m_settings;
}

QString SettingsStore::GetSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& defaultValue) const
{
    return StoredSetting(application, section, key).value_or(defaultValue);
}

std::optional<QString> SettingsStore::StoredSetting(const QString& application, const QString& section,
                                                    const QString& key) const
{
    const QVariant v = open(application).value(section + QLatin1Char('/') + key);
    if (!v.isValid())
        return std::nullopt;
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

Result<void> SettingsStore::Flush()
{
    if (!m_settings)
        return {};
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return {};
    return Failure{QStringLiteral("cannot write %1").arg(FileFor(m_application))};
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
