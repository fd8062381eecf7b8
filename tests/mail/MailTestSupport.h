#pragma once

#include "CreateObject.h"
#include "IWinsock.h"
#include "MsgBox.h"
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
    int style;
    QString title;
};

// A sandbox, the real socket component from the build and a person who presses OK on every box.
class MailSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        SetMsgBoxResponder([this](const QString& prompt, int style, const QString& title) {
            Boxes.append({prompt, style, title});
            return int(Vb::vbOK);
        });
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
};

inline const QString kTimeoutText =
    QStringLiteral("SMTP service error, timed out while waiting for response");
