#pragma once

#include <QString>
#include <QTemporaryDir>

// Points every place the program writes (settings, component registry, lock, caches, program folder) at a
// fresh temporary folder for the life of the object, and puts everything back afterwards.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();

    QString Root() const { return m_dir.path(); }
    QString ConfigFolder() const { return Root() + QStringLiteral("/config/Tavisent"); }
    QString ProgramFolder() const { return Root() + QStringLiteral("/program"); }
    QString StateHome() const { return Root() + QStringLiteral("/state"); }
    QString SettingsFile() const { return ConfigFolder() + QStringLiteral("/Tavisent.ini"); }

    static QByteArray ReadAll(const QString& path);
    static void WriteAll(const QString& path, const QByteArray& bytes);
    // What a hostile neighbour plants where a file is about to be opened: a FIFO, or a link to a file of
    // the user's own (victim.txt in the root, written here). Returns the victim's path; empty when
    // nothing could be planted.
    QString PlantAt(const QString& path, bool fifo) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    QByteArray m_oldRuntime;
    QByteArray m_oldCache;
    QByteArray m_oldState;
};
