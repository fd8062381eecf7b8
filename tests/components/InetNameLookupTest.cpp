// The transfer control against a resolver in trouble, in a network of the test's own whose only DNS
// server is a peer on 127.0.0.1: only the definite "no such name" is a mistyped address (12007); a
// resolver that does not answer or fails is an outage like a server that cannot be reached (12029).

#include "tests/components/InetComponentFixture.h"

namespace
{

struct ResolverCase {
    const char* mode; // of dns_peer.py
    int32_t code;
};

class ResolverInTrouble : public InetComponent, public ::testing::WithParamInterface<ResolverCase>
{
};

} // namespace

TEST_P(ResolverInTrouble, GivesTheCodeOfWhatTheResolverSaid)
{
    // One attempt of one second per query, so a resolver that drops them costs a second.
    if (!InPrivateNetworkWithResolver("nameserver 127.0.0.1\noptions timeout:1 attempts:1\n"))
        return;
    Peer dns;
    ASSERT_TRUE(dns.Start(SystemPython(), {PeersFolder() + "/dns_peer.py", GetParam().mode}, "READY"))
        << dns.Diagnostics().toStdString();
    EXPECT_EQ(run(QStringLiteral("http://www.tavisent-site.test/"), 15000), IInet::icError);
    EXPECT_EQ(codeAtEnd, GetParam().code) << infoAtEnd.toStdString();
    EXPECT_TRUE(dns.Output().contains("QUERY www.tavisent-site.test")) << "the resolver was not asked";
    if (GetParam().code == IInet::ErrorCannotConnect) {
        EXPECT_TRUE(infoAtEnd.contains("www.tavisent-site.test could not be resolved"))
            << infoAtEnd.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ResolverInTrouble,
                         ::testing::Values(ResolverCase{"drop", IInet::ErrorCannotConnect},
                                           ResolverCase{"servfail", IInet::ErrorCannotConnect},
                                           ResolverCase{"refused", IInet::ErrorCannotConnect},
                                           ResolverCase{"nxdomain", IInet::ErrorNameNotResolved}),
                         [](const auto& info) { return std::string(info.param.mode); });

// Names under "invalid" exist nowhere: no resolver is asked, and the answer is the definite one.
TEST_F(InetComponent, ANameUnderInvalidIsNotResolvedWithoutAskingAResolver)
{
    if (!InPrivateNetworkWithResolver("nameserver 127.0.0.1\noptions timeout:1 attempts:1\n"))
        return;
    Peer dns;
    ASSERT_TRUE(dns.Start(SystemPython(), {PeersFolder() + "/dns_peer.py", "drop"}, "READY"));
    EXPECT_EQ(run(QStringLiteral("http://no-such-host.tavisent.invalid/"), 5000), IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorNameNotResolved);
    EXPECT_LT(elapsedMs, 900);
    EXPECT_FALSE(dns.Output().contains("QUERY"));
}
