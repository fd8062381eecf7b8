#pragma once

#include "CreateObject.h"
#include "IWinsock.h"
#include "MailReport.h"
#include "Sandbox.h"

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
        Socket.reset();
        SetComponentFolder({});
    }

    Sandbox Box;
    std::unique_ptr<IWinsock> Socket;
    QList<ShownBox> Boxes;
    MailReporter Report = [this](const QString& text, MailIcon icon, const QString& title) {
        Boxes.append({text, icon, title});
    };
};

inline const QString kTimeoutText =
    QStringLiteral("SMTP service error, timed out while waiting for response");
