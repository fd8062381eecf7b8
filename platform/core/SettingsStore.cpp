#include "platform/core/SettingsStore.h"

#include "platform/core/MakeFolder.h"
#include "platform/core/PlainFile.h"
#include "platform/interfaces/ComponentRecords.h"
#include "platform/interfaces/Diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// QSettings takes `<file>.lock` (QLockFile) at every write, and QLockFile reads a lock file that is
// already there to see whether it is stale: a FIFO at that name would block the program for good.
// Only a regular file (or none) may stand there; a link is refused too, wherever it points.
Result<void> checkLock(const QString& file)
{
    const QString lock = file + QStringLiteral(".lock");
    struct stat st {
    };
    if (::lstat(QFile::encodeName(lock).constData(), &st) != 0)
        return {};
    if (S_ISREG(st.st_mode))
        return {};
    return Failure{QStringLiteral("its lock %1 is %2")
                       .arg(lock, S_ISLNK(st.st_mode)    ? QStringLiteral("a link")
                                  : S_ISFIFO(st.st_mode) ? QStringLiteral("a FIFO")
                                                         : QStringLiteral("not a regular file"))};
}

// Moves every value of the name `from` to a store in memory that never writes.
std::unique_ptr<QSettings> inMemory(QSettings& from)
{
    auto memory = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    for (const QString& key : from.allKeys())
        memory->setValue(key, from.value(key));
    return memory;
}
} // namespace

QString SettingsStore::DefaultFolder()
{
    return ComponentRecords::ConfigFolder();
}

SettingsStore::SettingsStore(QString folder) : m_folder(std::move(folder)) {}

SettingsStore::~SettingsStore()
{
    guardLock();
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
            // A file set aside before is the user's too: the next free name of .bad, .bad.1, .bad.2, ...
            // is taken, and the rename itself refuses a name that is taken meanwhile.
            QString aside;
            int moved = -1;
            for (int n = 0; n < 1000; ++n) {
                aside = file + QStringLiteral(".bad") + (n == 0 ? QString() : QStringLiteral(".%1").arg(n));
                moved = ::renameat2(AT_FDCWD, QFile::encodeName(file).constData(), AT_FDCWD,
                                    QFile::encodeName(aside).constData(), RENAME_NOREPLACE);
                if (moved == 0 || errno != EEXIST)
                    break;
            }
            if (moved == 0)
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
        m_lockProblem.clear();
        guardLock();
    }
    return *m_settings;
}

void SettingsStore::guardLock() const
{
    if (!m_settings || !m_lockProblem.isEmpty() || m_settings->fileName().isEmpty())
        return;
    const Result<void> lock = checkLock(m_settings->fileName());
    if (lock)
        return;
    m_lockProblem = lock.why();
    Diagnostic(
        QStringLiteral("the settings file %1 is not written: %2; the settings live in memory until the "
                       "program ends")
            .arg(m_settings->fileName(), m_lockProblem));
    std::unique_ptr<QSettings> memory = inMemory(*m_settings);
    // The file's store would write what it holds, through the lock, on its next event or when
    // destroyed: its event is dropped and the store left undestroyed (this happens once, and only
    // when something stands at the lock's name).
    QCoreApplication::removePostedEvents(m_settings.get());
    // Kept where the program can still reach it, so that it is neither destroyed at exit nor taken for
    // memory lost.
    static auto* const setAside = new std::vector<QSettings*>;
    setAside->push_back(m_settings.release());
    m_settings = std::move(memory);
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
    if (const Result<void> made = MakeFolders(m_folder); !made)
        m_folderProblem = made.why();
    else
        m_folderProblem.clear();
    open(application);
    guardLock();
    m_settings->setValue(section + QLatin1Char('/') + key, value);
}

Result<void> SettingsStore::Flush()
{
    if (!m_settings)
        return {};
    guardLock();
    if (!m_lockProblem.isEmpty())
        return Failure{QStringLiteral("cannot write %1: %2").arg(FileFor(m_application), m_lockProblem)};
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return {};
    if (!m_folderProblem.isEmpty())
        return Failure{QStringLiteral("cannot write %1: %2").arg(FileFor(m_application), m_folderProblem)};
    // The folder is there: the file itself, or a folder above it, refused.
    const QByteArray folder = QFile::encodeName(m_folder);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return Failure{
            QStringLiteral("cannot write %1: the folder %2 cannot be written: %3")
                .arg(FileFor(m_application), m_folder, QString::fromLocal8Bit(std::strerror(errno)))};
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
