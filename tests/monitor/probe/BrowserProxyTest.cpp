#include "platform/interfaces/IWebBrowser.h"
#include "tests/monitor/probe/RealProbe.h"
#include "tests/monitor/probe/TinyProxy.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// A site name that resolves nowhere: only the proxy, through its upstream, reaches the site.
constexpr char kSite[] = "tavisent-probe.invalid";

struct ProxyCase {
    const char* name;
    // Variables for the probe's browser; "PROXY" stands for the running proxy's address, "DEAD" for a
    // loopback port where nothing listens.
    std::vector<std::pair<const char*, const char*>> variables;
    const char* address;
    // What reaches the site through the proxy (as the proxy passes it upstream), or nullptr when
    // nothing may.
    const char* upstreamRequest;
    // The error page's address up to the "#", or nullptr when the site's page is logged.
    const char* errorPage;
};

void PrintTo(const ProxyCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* const kAllVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                     "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

class BrowserProxy : public RealProbe, public ::testing::WithParamInterface<ProxyCase>
{
protected:
    void SetUp() override
    {
        for (const char* name : kAllVariables)
            qunsetenv(name);
        RealProbe::SetUp();
    }
    void TearDown() override
    {
        RealProbe::TearDown();
        for (const char* name : kAllVariables)
            qunsetenv(name);
    }
};

} // namespace

TEST_P(BrowserProxy, TheProbeFollowsTheProxyVariables)
{
    const ProxyCase& c = GetParam();
    TinyProxy proxy(server.Port());
    ASSERT_TRUE(proxy.Failure().isEmpty()) << qPrintable(proxy.Failure());
    const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(FixtureHttpServer::ClosedPort());
    for (const auto& [name, value] : c.variables)
        qputenv(name,
                QByteArray(value).replace("PROXY", proxy.Url().toLatin1()).replace("DEAD", dead.toLatin1()));
    if (c.upstreamRequest != nullptr && c.errorPage == nullptr)
        server.Route(QLatin1String(c.upstreamRequest),
                     {200, 200, "text/html", "<html>through the proxy</html>", {}});

    const QByteArray entry = probe(QLatin1String(c.address));
    if (c.errorPage == nullptr) {
        EXPECT_EQ(address(entry), c.address) << entry.constData();
        EXPECT_GE(loadTime(entry), 200) << entry.constData();
    } else {
        EXPECT_EQ(loadTimeField(entry), "    0") << entry.constData();
        EXPECT_EQ(address(entry), QByteArray(WebBrowserErrorPagePrefix) + c.errorPage + '#' + c.address);
    }
    if (c.upstreamRequest != nullptr)
        EXPECT_EQ(server.Requests(QLatin1String(c.upstreamRequest)), 1) << proxy.Log().constData();
    else
        EXPECT_FALSE(proxy.Log().contains(kSite)) << proxy.Log().constData();
}

// tinyproxy names the port in what it passes upstream: "http://site:80/page".
INSTANTIATE_TEST_SUITE_P(
    Variables, BrowserProxy,
    ::testing::Values(
        ProxyCase{"HttpProxyCarriesAPlainCheck",
                  {{"http_proxy", "PROXY"}},
                  "http://tavisent-probe.invalid/page",
                  "http://tavisent-probe.invalid:80/page",
                  nullptr},
        ProxyCase{"TheUpperCaseNameCountsToo",
                  {{"HTTP_PROXY", "PROXY"}},
                  "http://tavisent-probe.invalid/page",
                  "http://tavisent-probe.invalid:80/page",
                  nullptr},
        ProxyCase{"AllProxyStandsInForEitherScheme",
                  {{"all_proxy", "PROXY"}},
                  "http://tavisent-probe.invalid/page",
                  "http://tavisent-probe.invalid:80/page",
                  nullptr},
        // The site behind the tunnel speaks no TLS here: the tunnel is asked for, and the load fails.
        ProxyCase{"HttpsProxyCarriesATlsCheckThroughATunnel",
                  {{"https_proxy", "PROXY"}, {"http_proxy", "DEAD"}},
                  "https://tavisent-probe.invalid/",
                  "tavisent-probe.invalid:443",
                  "neterror.htm?error=-111"},
        ProxyCase{"NoProxyNamingTheHostGoesDirect",
                  {{"http_proxy", "PROXY"}, {"no_proxy", "localhost,tavisent-probe.invalid"}},
                  "http://tavisent-probe.invalid/page",
                  nullptr,
                  "neterror.htm?error=-105"},
        ProxyCase{"NoProxyNamingTheDomainGoesDirect",
                  {{"http_proxy", "PROXY"}, {"NO_PROXY", ".invalid"}},
                  "http://tavisent-probe.invalid/page",
                  nullptr,
                  "neterror.htm?error=-105"},
        ProxyCase{"AProxyThatCannotBeReachedFailsTheLoad",
                  {{"http_proxy", "DEAD"}},
                  "http://tavisent-probe.invalid/page",
                  nullptr,
                  "neterror.htm?error=-130"}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });
