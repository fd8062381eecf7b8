#include "tests/common/ProxyPeers.h"
#include "tests/components/InetComponentFixture.h"

#include <QDir>

namespace
{
// The site's names resolve for the proxy alone.
const QByteArray kProxyHosts = "127.0.0.1 localhost\n127.0.0.1 site.tavisent.test\n";

void setVariable(const char* name, const QString& value)
{
    qputenv(name, value.toLocal8Bit());
}
} // namespace

// Which way a request goes for each setting of the proxy variables: a scripted proxy and a scripted
// site on loopback see which of them the request reached, and in what form.
TEST_F(InetComponent, TheProxyVariablesDecideTheWay)
{
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, const char*>> variables; // "{proxy}" is the proxy's authority
        const char* url;                                            // "{site}" is the site's authority
        const char* proxySees; // the proxy's first line; nullptr: the request went straight to the site
    };
    const std::vector<Row> rows = {
        {"http_proxy",
         {{"http_proxy", "http://{proxy}"}},
         "http://www.tavisent.test/",
         "GET http://www.tavisent.test/ HTTP/1.1"},
        {"HTTP_PROXY",
         {{"HTTP_PROXY", "http://{proxy}/"}},
         "http://www.tavisent.test:81/a b",
         "GET http://www.tavisent.test:81/a%20b HTTP/1.1"},
        {"all_proxy",
         {{"all_proxy", "http://{proxy}"}},
         "http://www.tavisent.test/",
         "GET http://www.tavisent.test/ HTTP/1.1"},
        {"ALL_PROXY",
         {{"ALL_PROXY", "http://{proxy}"}},
         "http://www.tavisent.test/",
         "GET http://www.tavisent.test/ HTTP/1.1"},
        {"a value without http://",
         {{"http_proxy", "{proxy}"}},
         "http://www.tavisent.test/",
         "GET http://www.tavisent.test/ HTTP/1.1"},
        {"https_proxy",
         {{"https_proxy", "http://{proxy}"}},
         "https://www.tavisent.test/",
         "CONNECT www.tavisent.test:443 HTTP/1.1"},
        {"HTTPS_PROXY",
         {{"HTTPS_PROXY", "http://{proxy}"}},
         "https://www.tavisent.test:8443/",
         "CONNECT www.tavisent.test:8443 HTTP/1.1"},
        {"all_proxy for TLS",
         {{"all_proxy", "http://{proxy}"}},
         "https://www.tavisent.test/",
         "CONNECT www.tavisent.test:443 HTTP/1.1"},
        {"http_proxy for TLS too, as Qt takes it",
         {{"http_proxy", "http://{proxy}"}},
         "https://www.tavisent.test/",
         "CONNECT www.tavisent.test:443 HTTP/1.1"},
        {"https_proxy only: plain goes straight",
         {{"https_proxy", "http://{proxy}"}},
         "http://{site}/",
         nullptr},
        {"no_proxy *", {{"http_proxy", "http://{proxy}"}, {"no_proxy", "*"}}, "http://{site}/", nullptr},
        {"no_proxy with the address",
         {{"http_proxy", "http://{proxy}"}, {"no_proxy", "example.org, 127.0.0.1"}},
         "http://{site}/",
         nullptr},
        {"NO_PROXY",
         {{"http_proxy", "http://{proxy}"}, {"NO_PROXY", "127.0.0.1"}},
         "http://{site}/",
         nullptr},
        {"no_proxy network",
         {{"http_proxy", "http://{proxy}"}, {"no_proxy", "127.0.0.0/8"}},
         "http://{site}/",
         nullptr},
        {"no_proxy domain for a name under it",
         {{"http_proxy", "http://{proxy}"}, {"no_proxy", "tavisent.test"}},
         "http://www.tavisent.test/",
         nullptr},
        {"no_proxy for another port",
         {{"http_proxy", "http://{proxy}"}, {"no_proxy", "www.tavisent.test:8080"}},
         "http://www.tavisent.test/",
         "GET http://www.tavisent.test/ HTTP/1.1"},
        {"no_proxy with a leading dot",
         {{"http_proxy", "http://{proxy}"}, {"no_proxy", ".tavisent.test"}},
         "http://www.tavisent.test/",
         nullptr},
        {"no_proxy that names no match",
         {{"http_proxy", "http://{proxy}"}, {"no_proxy", "sent.test,127.0.0.2"}},
         "http://www.tavisent.test/",
         "GET http://www.tavisent.test/ HTTP/1.1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProxyEnvironment clean;
        ScriptedServer proxy, site;
        proxy.reply = "HTTP/1.1 204 No Content\r\nVia: 1.1 scripted\r\n\r\n";
        proxy.closeAfter = true;
        ASSERT_TRUE(proxy.Listen(QHostAddress::LocalHost));
        ASSERT_TRUE(site.Listen(QHostAddress::LocalHost));
        const auto fill = [&](const char* text) {
            return QString::fromLatin1(text)
                .replace(QStringLiteral("{proxy}"), QStringLiteral("127.0.0.1:%1").arg(proxy.Port()))
                .replace(QStringLiteral("{site}"), QStringLiteral("127.0.0.1:%1").arg(site.Port()));
        };
        for (const auto& [name, value] : row.variables)
            setVariable(name, fill(value));
        inet->SetRequestTimeout(3);
        run(fill(row.url));
        if (row.proxySees != nullptr) {
            EXPECT_EQ(proxy.FirstLine(), QByteArray(row.proxySees)) << infoAtEnd.toStdString();
            EXPECT_TRUE(site.Request().isEmpty());
        } else {
            EXPECT_TRUE(proxy.Request().isEmpty()) << proxy.FirstLine().constData();
            // Straight to the site: by address it gets the request, a name under .test it cannot find
            // (the resolver says there is no such name, or, on a machine without one, cannot be asked).
            if (QByteArray(row.url).contains("{site}")) {
                EXPECT_EQ(site.FirstLine(), QByteArray("GET / HTTP/1.1"));
            } else {
                EXPECT_TRUE(codeAtEnd == IInet::ErrorNameNotResolved ||
                            codeAtEnd == IInet::ErrorCannotConnect)
                    << codeAtEnd << " " << infoAtEnd.toStdString();
            }
        }
    }
}

// What a proxy answers in place of the site: its own failures are the failures they stand for, the
// site's answers passed on are answers.
TEST_F(InetComponent, AProxysOwnAnswerTellsWhatFailed)
{
    struct Row {
        const char* name;
        const char* url;
        QByteArray reply;
        int16_t state;
        int32_t code;
    };
    const std::vector<Row> rows = {
        {"its own error, no Via", "http://www.tavisent.test/",
         "HTTP/1.1 502 Bad Gateway\r\nServer: p\r\n\r\n", IInet::icError, IInet::ErrorCannotConnect},
        {"the site's error, passed on", "http://www.tavisent.test/",
         "HTTP/1.1 500 Internal Server Error\r\nVia: 1.1 p\r\n\r\n", IInet::icResponseCompleted, 0},
        {"the site's 404, passed on", "http://www.tavisent.test/",
         "HTTP/1.1 404 Not Found\r\nVia: 1.1 p\r\n\r\n", IInet::icResponseCompleted, 0},
        {"a login asked for", "http://www.tavisent.test/",
         "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", IInet::icError, IInet::ErrorCannotConnect},
        {"Proxy-Status dns_error", "http://www.tavisent.test/",
         "HTTP/1.1 502 Bad Gateway\r\nVia: 1.1 p\r\nProxy-Status: p; error=dns_error; rcode=NXDOMAIN\r\n\r\n",
         IInet::icError, IInet::ErrorNameNotResolved},
        {"Proxy-Status connection_refused", "http://www.tavisent.test/",
         "HTTP/1.1 502 Bad Gateway\r\nVia: 1.1 p\r\nProxy-Status: p; error=connection_refused\r\n\r\n",
         IInet::icError, IInet::ErrorCannotConnect},
        {"Squid's ERR_DNS_FAIL", "http://www.tavisent.test/",
         "HTTP/1.1 503 Service Unavailable\r\nVia: 1.1 p (squid/5.7)\r\nX-Squid-Error: ERR_DNS_FAIL "
         "0\r\n\r\n",
         IInet::icError, IInet::ErrorNameNotResolved},
        {"Squid's ERR_CONNECT_FAIL", "http://www.tavisent.test/",
         "HTTP/1.1 503 Service Unavailable\r\nVia: 1.1 p (squid/5.7)\r\nX-Squid-Error: ERR_CONNECT_FAIL "
         "111\r\n\r\n",
         IInet::icError, IInet::ErrorCannotConnect},
        {"CONNECT refused", "https://www.tavisent.test/", "HTTP/1.1 502 Bad Gateway\r\nVia: 1.1 p\r\n\r\n",
         IInet::icError, IInet::ErrorCannotConnect},
        {"CONNECT to a name it cannot resolve", "https://www.tavisent.test/",
         "HTTP/1.1 504 Gateway Timeout\r\nProxy-Status: p; error=dns_timeout\r\n\r\n", IInet::icError,
         IInet::ErrorNameNotResolved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProxyEnvironment clean;
        ScriptedServer proxy;
        proxy.reply = row.reply;
        ASSERT_TRUE(proxy.Listen(QHostAddress::LocalHost));
        setVariable("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.Port()));
        EXPECT_EQ(run(QString::fromLatin1(row.url)), row.state);
        EXPECT_EQ(codeAtEnd, row.code) << infoAtEnd.toStdString();
    }
}

TEST_F(InetComponent, AProxyThatCannotBeReachedIsCannotConnect)
{
    for (const char* url : {"http://www.tavisent.test/", "https://www.tavisent.test/"}) {
        for (const QString& proxy : {QStringLiteral("http://127.0.0.1:%1").arg(freePortThatRefuses()),
                                     QStringLiteral("http://proxy.tavisent.invalid:3128")}) {
            SCOPED_TRACE(std::string(url) + " through " + proxy.toStdString());
            ProxyEnvironment clean;
            setVariable("http_proxy", proxy);
            EXPECT_EQ(run(QString::fromLatin1(url)), IInet::icError);
            EXPECT_EQ(codeAtEnd, IInet::ErrorCannotConnect) << infoAtEnd.toStdString();
            EXPECT_TRUE(infoAtEnd.contains(QStringLiteral("proxy"))) << infoAtEnd.toStdString();
        }
    }
}

// Against Debian's tinyproxy on loopback, with a site whose name only the proxy can resolve.
class InetThroughTinyproxy : public InetComponent
{
protected:
    void SetUp() override
    {
        InetComponent::SetUp();
        folder = sb.Root() + "/proxy";
        QDir().mkpath(folder);
    }
    bool startProxy(const QByteArray& config = {}) { return proxy.Start(folder, kProxyHosts, config); }
    QString siteUrl(const char* scheme) const
    {
        return QStringLiteral("%1://site.tavisent.test:%2/")
            .arg(QLatin1String(scheme), QString::fromLatin1(web.ReadyValue()));
    }

    QString folder;
    TinyProxy proxy;
};

TEST_F(InetThroughTinyproxy, APlainCheckReachesTheSiteThroughTheProxy)
{
    ASSERT_TRUE(startPeer("ok"));
    ASSERT_TRUE(startProxy()) << proxy.Diagnostics().toStdString();
    // Straight, the site's name is unknown here.
    EXPECT_EQ(run(siteUrl("http")), IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorNameNotResolved);

    setVariable("http_proxy", proxy.Url());
    EXPECT_EQ(run(siteUrl("http")), IInet::icResponseCompleted) << infoAtEnd.toStdString();
    EXPECT_EQ(states, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 12}));
    EXPECT_EQ(infoAtEnd, QStringLiteral("200 OK"));
    EXPECT_TRUE(web.WaitFor("REQUEST /\n", 2000));
    EXPECT_TRUE(proxy.Log().contains("GET " + siteUrl("http").toLatin1() + " HTTP/1.1"))
        << proxy.Log().constData();
}

TEST_F(InetThroughTinyproxy, ATlsCheckGoesThroughATunnelAndChecksTheSitesName)
{
    struct Row {
        const char* certifiedName;
        int16_t state;
        int32_t code;
    };
    for (const Row& row : {Row{"site.tavisent.test", IInet::icResponseCompleted, 0},
                           Row{"other.tavisent.test", IInet::icError, IInet::ErrorSecCertCnInvalid}}) {
        SCOPED_TRACE(row.certifiedName);
        QString cert, key;
        if (!MakeTestCertificate(sb.Root(), QString::fromLatin1(row.certifiedName), &cert, &key))
            GTEST_SKIP() << "openssl cannot make a test certificate here";
        TrustedForTest trusted(cert);
        ASSERT_TRUE(startPeer("tls", {"0", cert, key})) << web.Diagnostics().toStdString();
        ASSERT_TRUE(startProxy()) << proxy.Diagnostics().toStdString();
        ProxyEnvironment clean;
        setVariable("https_proxy", proxy.Url());
        EXPECT_EQ(run(siteUrl("https")), row.state) << infoAtEnd.toStdString();
        EXPECT_EQ(codeAtEnd, row.code) << infoAtEnd.toStdString();
        EXPECT_TRUE(proxy.Log().contains("CONNECT site.tavisent.test:" + web.ReadyValue() + " HTTP/1.1"))
            << proxy.Log().constData();
        if (row.state == IInet::icResponseCompleted) {
            EXPECT_TRUE(web.WaitFor("REQUEST /\n", 2000));
        }
    }
}

TEST_F(InetThroughTinyproxy, NoProxyGoesStraightToTheServer)
{
    ASSERT_TRUE(startPeer("ok"));
    ASSERT_TRUE(startProxy()) << proxy.Diagnostics().toStdString();
    for (const auto& [name, value] :
         {std::pair{"no_proxy", "127.0.0.1"}, std::pair{"NO_PROXY", "localhost,127.0.0.0/8"},
          std::pair{"no_proxy", "*"}}) {
        SCOPED_TRACE(std::string(name) + "=" + value);
        ProxyEnvironment clean;
        setVariable("http_proxy", proxy.Url());
        setVariable(name, QString::fromLatin1(value));
        EXPECT_EQ(run(base + "/"), IInet::icResponseCompleted) << infoAtEnd.toStdString();
    }
    EXPECT_EQ(web.Output().count("REQUEST /\n"), 3);
    EXPECT_FALSE(proxy.Log().contains("Request (file descriptor")) << proxy.Log().constData();
}

// tinyproxy answers "500 Unable to connect" alike for a site that is down and for a name it cannot
// resolve, so both are outages: the job goes on and the alert goes out.
TEST_F(InetThroughTinyproxy, ASiteTheProxyCannotReachIsCannotConnect)
{
    ASSERT_TRUE(startProxy()) << proxy.Diagnostics().toStdString();
    const int closed = freePortThatRefuses();
    for (const char* scheme : {"http", "https"}) {
        for (const QString& host : {QStringLiteral("site.tavisent.test:%1").arg(closed),
                                    QStringLiteral("nowhere.tavisent.invalid")}) {
            const QString url = QStringLiteral("%1://%2/").arg(QLatin1String(scheme), host);
            SCOPED_TRACE(url.toStdString());
            ProxyEnvironment clean;
            setVariable("http_proxy", proxy.Url());
            EXPECT_EQ(run(url), IInet::icError);
            EXPECT_EQ(codeAtEnd, IInet::ErrorCannotConnect) << infoAtEnd.toStdString();
            EXPECT_TRUE(infoAtEnd.contains(QStringLiteral("500 Unable to connect")))
                << infoAtEnd.toStdString();
        }
    }
}

TEST_F(InetThroughTinyproxy, TheLoginInTheProxyAddressIsSent)
{
    QString cert, key;
    if (!MakeTestCertificate(sb.Root(), QStringLiteral("site.tavisent.test"), &cert, &key))
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    TrustedForTest trusted(cert);
    Peer tlsSite;
    ASSERT_TRUE(startPeer("ok"));
    ASSERT_TRUE(
        tlsSite.Start(SystemPython(), {PeersFolder() + "/http_peer.py", "tls", "0", cert, key}, "PORT "));
    ASSERT_TRUE(startProxy("BasicAuth tavi s3cret\n")) << proxy.Diagnostics().toStdString();
    const QString withLogin = QStringLiteral("http://tavi:s3cret@127.0.0.1:%1").arg(proxy.Port());
    struct Row {
        QString proxy;
        QString url;
        int16_t state;
    };
    const QString https =
        QStringLiteral("https://site.tavisent.test:%1/").arg(QString::fromLatin1(tlsSite.ReadyValue()));
    for (const Row& row :
         {Row{withLogin, siteUrl("http"), IInet::icResponseCompleted},
          Row{withLogin, https, IInet::icResponseCompleted},
          Row{proxy.Url(), siteUrl("http"), IInet::icError}, Row{proxy.Url(), https, IInet::icError}}) {
        SCOPED_TRACE((row.proxy + " " + row.url).toStdString());
        ProxyEnvironment clean;
        setVariable("http_proxy", row.proxy);
        EXPECT_EQ(run(row.url), row.state) << infoAtEnd.toStdString();
        if (row.state == IInet::icError) {
            EXPECT_EQ(codeAtEnd, IInet::ErrorCannotConnect) << infoAtEnd.toStdString();
        }
    }
}
