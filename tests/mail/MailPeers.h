#pragma once

#include "tests/common/Peers.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Real SMTP servers on loopback, started and stopped by a test.

// Debian's aiosmtpd with a handler that keeps each message and reads it back with Python's email
// package (tests/mail/peers/smtp_capture.py). `config` may make it refuse (see the script).
class CapturingSmtpd
{
public:
    explicit CapturingSmtpd(const QJsonObject& config = {});
    ~CapturingSmtpd();
    bool Started() const { return m_port != 0; }
    quint16 Port() const { return m_port; }
    // What the mail reader saw of message n (1 = first); empty when it has not arrived.
    QJsonObject Message(int n) const;
    QByteArray Raw(int n) const;
    QByteArray Attachment(int n) const;
    int MessageCount() const;
    // Every byte the clients sent, and how many of their connections have ended.
    QByteArray Wire() const;
    int EndedConnections() const;
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// Postfix's smtp-sink, dumping each message to a file; `extraArgs` add delays and drops.
class SmtpSink
{
public:
    explicit SmtpSink(const QStringList& extraArgs = {});
    ~SmtpSink();
    bool Started() const { return m_started; }
    quint16 Port() const { return m_port; }
    QStringList DumpFiles() const;
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_started = false;
};

// What CapturingSmtpd::Message says of a message: one header's value ("<missing>" when it has none),
// the header names in order, and a list of texts.
QString Header(const QJsonObject& message, const QString& name);
QStringList HeaderNames(const QJsonObject& message);
QStringList Strings(const QJsonValue& array);

// Reads a message file the way a mail reader would (Python's email package) and returns what it saw.
QJsonObject ReadWithEmailPackage(const QString& emlPath, const QString& attachmentOut);
