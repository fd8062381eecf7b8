#include "platform/core/Messenger.h"

#include <QCoreApplication>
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
    // Owned by the application until it has ended: a message still going out when the program ends
    // is ended with it rather than lost track of (its smbclient left running, its object never freed).
    auto* process = new QProcess(QCoreApplication::instance());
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
