/*
 * Gives the session tests a fixture with a sandbox, a socket made by name from the build's
 * component folder, and a reporter that stores what the sender shows instead of opening a box. A
 * test passes Socket and Report to the sender and then reads Boxes, which keeps the calls in
 * order. The shared texts below are what tests send and compare with.
 */
#pragma once

#include "mail/MailReport.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IWinsock.h"
#include "tests/common/Sandbox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure messages for Qt's texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}
QT_END_NAMESPACE

struct ShownBox {
    QString prompt;
    MailIcon icon;
    QString title;
};

// A sandbox, the real socket component from the build, and what the mail sender reports.
class MailSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        Socket = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
    }
    void TearDown() override
    {
        // The socket goes first, while the folder its component came from is still set.
        Socket.reset();
        SetComponentFolder({});
    }

    Sandbox Box;
    std::unique_ptr<IWinsock> Socket;
    QList<ShownBox> Boxes;
    // It captures the fixture, so no sender may call it after the test object is gone.
    MailReporter Report = [this](const QString& text, MailIcon icon, const QString& title) {
        Boxes.append({text, icon, title});
    };
};

// The alert of the monitor, as every session test sends it.
inline const QString kFrom = QStringLiteral("monitor@example.test");
inline const QString kSubject = QStringLiteral("Message Subject:   Web Alert");
inline const QString kBody = QStringLiteral("\r\nAttention! Web Site www.example.test is down.\r\n\r\n\r\n"
                                            "detected by Tavisent at\r\n09:05:07 AM\r\n03/14/2026");

inline const QString kTimeoutText =
    QStringLiteral("SMTP service error, timed out while waiting for response");
