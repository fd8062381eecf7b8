#include "components/browserhost/ChromiumFlags.h"

#include <gtest/gtest.h>

TEST(ChromiumFlags, SandboxIsDroppedOnlyForRootAndTheUsersFlagsStay)
{
    EXPECT_EQ(ChromiumFlags("", false), "--disable-background-networking --disable-component-update");
    EXPECT_EQ(ChromiumFlags("", true),
              "--disable-background-networking --disable-component-update --no-sandbox");
    EXPECT_EQ(ChromiumFlags("  --lang=de   --no-sandbox ", true),
              "--lang=de --no-sandbox --disable-background-networking --disable-component-update");
}

TEST(ChromiumFlags, TheProxyVariablesBecomeTheEnginesProxySwitches)
{
    struct Row {
        ProxyVariables variables;
        QList<QByteArray> flags;
    };
    const Row rows[] = {
        {{}, {}},
        {{"", "", "", "example.org"}, {}},
        {{"http://proxy.example:3128/", "", "", ""}, {"--proxy-server=http=http://proxy.example:3128"}},
        {{"proxy.example:3128", "", "", ""}, {"--proxy-server=http=http://proxy.example:3128"}},
        {{"http://user:secret@proxy.example:3128", "", "", ""},
         {"--proxy-server=http=http://proxy.example:3128"}},
        {{"", "https://tls.example:8443", "", ""}, {"--proxy-server=https=https://tls.example:8443"}},
        {{"http://a.example:1", "http://b.example:2", "", ""},
         {"--proxy-server=http=http://a.example:1;https=http://b.example:2"}},
        {{"", "", "socks5://[::1]:1080", ""},
         {"--proxy-server=http=socks5://[::1]:1080;https=socks5://[::1]:1080"}},
        {{"", "http://b.example:2", "http://all.example:9", ""},
         {"--proxy-server=http=http://all.example:9;https=http://b.example:2"}},
        {{"http://p.example:1", "", "",
          " Example.ORG, .internal.example,*.lan,10.0.0.0/8,192.168.1.7,[::1],,"},
         {"--proxy-server=http=http://p.example:1",
          "--proxy-bypass-list=example.org;*.example.org;internal.example;*.internal.example;lan;*.lan;"
          "10.0.0.0/8;192.168.1.7;[::1]"}},
        {{"http://p.example:1", "", "", "example.org,*"}, {"--no-proxy-server"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.variables.http + " | " + row.variables.https + " | " + row.variables.all + " | " +
                      row.variables.noProxy)
                         .constData());
        EXPECT_EQ(ProxyFlags(row.variables), row.flags);
    }
}

TEST(ChromiumFlags, AProxyNamedInTheUsersFlagsWinsOverTheVariables)
{
    const ProxyVariables proxy{"http://p.example:1", "", "", ""};
    EXPECT_EQ(ChromiumFlags("", false, proxy), "--disable-background-networking --disable-component-update "
                                               "--proxy-server=http=http://p.example:1");
    EXPECT_EQ(ChromiumFlags("--proxy-server=direct://", false, proxy),
              "--proxy-server=direct:// --disable-background-networking --disable-component-update");
    EXPECT_EQ(ChromiumFlags("--no-proxy-server", false, proxy),
              "--no-proxy-server --disable-background-networking --disable-component-update");
}
