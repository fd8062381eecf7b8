#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "monitor/outbound/OutboundRequest.h"
#include "monitor/settings/OutboundOptions.h"
#include "monitor/settings/StorePasswordKeeper.h"
#include "platform/core/CreateObject.h"
#include "secrets/MemorySecretStore.h"
#include "tests/common/Peers.h"
#include "tests/common/ProxyPeers.h"
#include "tests/common/Receiver.h"
#include "tests/common/Sandbox.h"

#include <QTimeZone>
#include <gtest/gtest.h>

// What leaves the machine besides the desktop's alerts, through msinet.ocx from the build, at
// receivers on loopback; the proxy variables of the environment are cleared for each test.
class Outbound : public ::testing::Test
{
protected:
    void SetUp() override { SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR)); }
    void TearDown() override { SetComponentFolder({}); }

    // The token as the window reads it: from the secret store, at each request.
    TokenSource tokenFrom(const char* account)
    {
        return [this, name = QString::fromLatin1(account)](TokenDone done) {
            keeper.Read(name, std::move(done));
        };
    }
    void keepToken(const char* account, const QString& token)
    {
        keeper.Write(QLatin1String(account), token,
                     [](const Result<void>& written) { ASSERT_TRUE(written.ok()); });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(receiver.Port()).arg(path);
    }
    static QByteArray head(const QString& method, const QString& target, quint16 port)
    {
        return QStringLiteral("%1 %2 HTTP/1.1\r\nHost: 127.0.0.1:%3\r\nUser-Agent: Tavisent URL Control\r\n"
                              "Accept: */*\r\nConnection: close\r\n")
            .arg(method, target, QString::number(port))
            .toLatin1();
    }

    ProxyEnvironment proxyEnvironment;
    Sandbox sb;
    Receiver receiver;
    MemorySecretStore* store = new MemorySecretStore;
    StorePasswordKeeper keeper{std::unique_ptr<ISecretStore>(store), QLatin1String(kTokenService)};
};

// The alert every case below sends, at a fixed moment an hour east of Greenwich.
inline AlertEvent sampleEvent(AlertKind kind)
{
    AlertEvent e;
    e.kind = kind;
    e.url = QStringLiteral(" https://example.org/shop ");
    e.time = QDateTime(QDate(2026, 12, 25), QTime(16, 4, 5), QTimeZone(3600));
    if (kind == AlertKind::Up)
        e.outageSeconds = 754;
    return e;
}
