/*
 * Saves four XDG variables, points them and the program's own folder settings into a temporary
 * directory, and reverses this on destruction. The environment belongs to the whole process, so
 * two of these objects whose lives overlap must end in the reverse order of their creation. The
 * file helpers report failure only through an empty result, or not at all.
 */
#include "tests/common/Sandbox.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

Sandbox::Sandbox()
{
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    m_oldCache = qgetenv("XDG_CACHE_HOME");
    m_oldState = qgetenv("XDG_STATE_HOME");
    QDir().mkpath(ProgramFolder());
    QDir().mkpath(Root() + QStringLiteral("/runtime"));
    QFile::setPermissions(Root() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (Root() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (Root() + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (Root() + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", StateHome().toLocal8Bit());
    SetSettingsFolder(ConfigFolder());
    SetProgramFolder(ProgramFolder());
    SetExeName(QStringLiteral("Tavisent"));
}

Sandbox::~Sandbox()
{
    SetMsgBoxResponder({});
    SetClock(nullptr);
    SetProgramFolder({});
    SetSettingsFolder(SettingsStore::DefaultFolder());
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    qputenv("XDG_CACHE_HOME", m_oldCache);
    // A null array means the variable was not set when the sandbox was made, so it is removed
    // again.
    if (m_oldState.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", m_oldState);
}

QByteArray Sandbox::ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Planting fails if something already exists at `path` or its folder is missing. The victim is
// written in either mode, so a test can compare its bytes afterwards.
QString Sandbox::PlantAt(const QString& path, bool fifo) const
{
    const QString victim = Root() + "/victim.txt";
    WriteAll(victim, "the user's own file\n");
    const QByteArray name = QFile::encodeName(path);
    const int planted = fifo ? ::mkfifo(name.constData(), 0600)
                             : ::symlink(QFile::encodeName(victim).constData(), name.constData());
    return planted == 0 ? victim : QString();
}

// Missing parent folders are made first. An existing file is replaced whole.
void Sandbox::WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}
