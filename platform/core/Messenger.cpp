#include "platform/core/Messenger.h"

#include <QProcess>

QString Messenger::Program()
{
    return QStringLiteral("smbclient");
}

QStringList Messenger::Arguments(const QString& name)
{
    return {QStringLiteral("-M"), name, QStringLiteral("-N")};
}

void Messenger::Send(const QString& name, const QString& message)
{
    auto* process = new QProcess();
    process->setProgram(Program());
    process->setArguments(Arguments(name));
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The process object goes once the messenger has ended or could not be started at all.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->start(QIODevice::WriteOnly);
    // smbclient reads its standard input in the system's character set and converts it for the wire.
    process->write(message.toLocal8Bit());
    process->closeWriteChannel();
}
