#pragma once

#include <QString>
#include <QStringList>

// The network message to one computer: Samba's messenger client, `smbclient -M NAME -N`, with the
// message on its standard input. Started with an argument vector, never through a shell, so no name
// or text can change what runs.
namespace Messenger
{
QString Program();
QStringList Arguments(const QString& name);

// Starts the messenger and returns at once; it runs and ends by itself and its outcome is not read.
// A messenger that cannot be started is skipped without a word.
void Send(const QString& name, const QString& message);
} // namespace Messenger
