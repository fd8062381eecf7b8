#include "tests/common/ProxyPeers.h"
#include "tests/components/InetComponentFixture.h"

#include <QDir>
#include <QHostInfo>

namespace
{
// A name with two addresses, for the runs that get /etc/hosts of their own.
const QByteArray kTwoAddresses =
    "127.0.0.1 localhost\n::1 twice.tavisent.test\n127.0.0.1 twice.tavisent.test\n";
} // namespace

// Connection attempts that are dropped unanswered (a machine switched off, a firewall) end as a
// refused connection does, at the 20 s limit, rather than at the 60 s no-answer limit with 12002.
TEST_F(InetComponent, AConnectionNeverAnsweredIsCannotConnectAtTheLimit)
{
    FullQueueListener dropping;
    ASSERT_TRUE(dropping.Listen(QHostAddress::LocalHost));
    EXPECT_EQ(inet->RequestTimeout(), 60);
    EXPECT_EQ(run(QStringLiteral("http://127.0.0.1:%1/").arg(dropping.Port()), 30000), IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorCannotConnect) << infoAtEnd.toStdString();
    EXPECT_EQ(states, (std::vector<int16_t>{1, 2, 3, 11}));
    // Not refused: the attempt ran into the limit.
    EXPECT_GE(elapsedMs, 19500);
    EXPECT_TRUE(infoAtEnd.contains(QStringLiteral("within 20 seconds"))) << infoAtEnd.toStdString();
    EXPECT_FALSE(stillExecutingAtEnd);
}

// The limit holds for all the addresses of a name together, not for each of them.
TEST_F(InetComponent, TheConnectionLimitHoldsForAllAddressesTogether)
{
    if (!InPrivateNetworkWithHosts(kTwoAddresses))
        return;
    FullQueueListener v6, v4;
    ASSERT_TRUE(v6.Listen(QHostAddress::LocalHostIPv6));
    ASSERT_TRUE(v4.Listen(QHostAddress::LocalHost, v6.Port()));
    // Within 30 s: two attempts of 20 s each would take 40.
    EXPECT_EQ(run(QStringLiteral("http://twice.tavisent.test:%1/").arg(v6.Port()), 30000), IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorCannotConnect) << infoAtEnd.toStdString();
    EXPECT_GE(elapsedMs, 19500);
}

TEST_F(InetComponent, AnAddressThatDropsTheAttemptLeavesTimeForTheNextOne)
{
    if (!InPrivateNetworkWithHosts(kTwoAddresses))
        return;
    const QList<QHostAddress> order = QHostInfo::fromName(QStringLiteral("twice.tavisent.test")).addresses();
    ASSERT_EQ(order.size(), 2);
    ScriptedServer serving;
    ASSERT_TRUE(serving.Listen(QHostAddress::LocalHost));
    FullQueueListener dropping;
    // The address tried first drops the attempt; the other one answers.
    ASSERT_TRUE(dropping.Listen(order[0], serving.Port())) << order[0].toString().toStdString();
    ASSERT_EQ(order[1], QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(run(QStringLiteral("http://twice.tavisent.test:%1/").arg(serving.Port()), 25000),
              IInet::icResponseCompleted)
        << infoAtEnd.toStdString();
    EXPECT_EQ(serving.FirstLine(), QByteArray("GET / HTTP/1.1"));
}

// Through a proxy the connection stands once the proxy has answered CONNECT: a proxy that cannot
// reach a switched-off machine in time is the same outage.
TEST_F(InetComponent, ATunnelTheProxyCannotOpenIsCannotConnectAtTheLimit)
{
    FullQueueListener dropping;
    ASSERT_TRUE(dropping.Listen(QHostAddress::LocalHost));
    const QString folder = sb.Root() + "/proxy";
    QDir().mkpath(folder);
    TinyProxy proxy;
    ASSERT_TRUE(proxy.Start(folder, "127.0.0.1 localhost\n127.0.0.1 site.tavisent.test\n"))
        << proxy.Diagnostics().toStdString();
    qputenv("https_proxy", proxy.Url().toLocal8Bit());
    EXPECT_EQ(run(QStringLiteral("https://site.tavisent.test:%1/").arg(dropping.Port()), 30000),
              IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorCannotConnect) << infoAtEnd.toStdString();
    EXPECT_GE(elapsedMs, 19500);
    EXPECT_TRUE(infoAtEnd.contains(QStringLiteral("did not reach"))) << infoAtEnd.toStdString();
}
