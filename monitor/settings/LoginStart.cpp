#include "monitor/settings/LoginStart.h"

#include "platform/core/MakeFolder.h"
#include "platform/core/PlainFile.h"
#include "platform/core/TextRules.h"
#include "platform/core/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace
{
// Characters that make an Exec argument need quotes, and those that need a backslash inside them.
const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
const QString kEscapedInQuotes = QStringLiteral("\"`$\\");

QString quotedArgument(const QString& argument)
{
    QString arg = argument;
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (std::none_of(arg.begin(), arg.end(), [](QChar c) { return kReserved.contains(c); }))
        return arg;
    QString quoted = QStringLiteral("\"");
    for (QChar c : arg) {
        if (kEscapedInQuotes.contains(c))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The value is a desktop-entry string as well, whose own escape is the backslash.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}
} // namespace

QString AutostartExec(const QString& programPath, const QString& foundOnPath)
{
    const QString program = !foundOnPath.isEmpty() && QFileInfo(foundOnPath).canonicalFilePath() ==
                                                          QFileInfo(programPath).canonicalFilePath()
                                ? QFileInfo(programPath).fileName()
                                : quotedArgument(programPath);
    return program + QStringLiteral(" --minimized");
}

QString AutostartEntryText(const QString& exec)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tavisent\n"
                          "Comment=Watch a web site and raise an alarm when it stops answering\n"
                          "Exec=%1\n"
                          "Icon=org.tavisent.tavisent\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec);
}

QString AutostartEntryPath()
{
    return TextRules::XdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) +
           QStringLiteral("/autostart/org.tavisent.tavisent.desktop");
}

Result<void> ApplyStartAtLogin(bool on)
{
    const QString path = AutostartEntryPath();
    if (!on) {
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return {};
        return Failure{QStringLiteral("%1 cannot be removed").arg(path)};
    }
    const QString program = QCoreApplication::applicationFilePath();
    const QString wanted = AutostartEntryText(
        AutostartExec(program, QStandardPaths::findExecutable(QFileInfo(program).fileName())));
    // The entry is replaced by a new file (its old name moved over), so whatever stands at the name
    // must be a regular file: a link would have its target overwritten, and a FIFO blocks a reader.
    if (QFileInfo(path).isSymLink())
        return Failure{QStringLiteral("%1 cannot be written: it is a link, which is not followed").arg(path)};
    const Result<std::optional<QByteArray>> current = PlainFile::Read(path);
    if (!current)
        return Failure{QStringLiteral("%1 cannot be written: it %2").arg(path, current.why())};
    if (current.value() && QString::fromUtf8(*current.value()) == wanted)
        return {};
    if (const Result<void> made = MakeFolders(QFileInfo(path).absolutePath()); !made)
        return Failure{QStringLiteral("%1 cannot be written: %2").arg(path, made.why())};
    if (const Result<void> saved = SaveWholeFile(path, wanted.toUtf8()); !saved)
        return Failure{QStringLiteral("%1 cannot be written: %2").arg(path, saved.why())};
    return {};
}
