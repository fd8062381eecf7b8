// The probe's browser trusts what the checks trust: a private authority named in SSL_CERT_FILE
// vouches for a site's certificate in the browser helper too, verified against that authority; a
// certificate from anyone else still gives the error page.

#include "components/browserhost/CertificateTrust.h"
#include "platform/interfaces/IWebBrowser.h"
#include "tests/common/EnvironmentVariable.h"
#include "tests/common/Peers.h"
#include "tests/common/TestCertificates.h"
#include "tests/monitor/probe/RealProbe.h"

#include <QSslCertificate>
#include <gtest/gtest.h>
#include <memory>

namespace
{

enum class Site { Trusted, Untrusted, OtherName };

// The last case breaks out to the final return, so every path returns a value and the compiler can
// still warn about an enumerator the switch does not handle.
TestCertificates::Server serverOf(const TestCertificates& made, Site site)
{
    switch (site) {
    case Site::Trusted:
        return made.Trusted();
    case Site::Untrusted:
        return made.Untrusted();
    case Site::OtherName:
        break;
    }
    return made.OtherName();
}

// One authority for the whole binary: openssl takes a moment per certificate.
const TestCertificates& certificates()
{
    // Built on first use and kept until the program exits, so the certificate files it names can
    // be shared by all tests here.
    static const TestCertificates made;
    return made;
}

struct VerifyRow {
    const char* name;
    Site site;
    const char* host;
    bool authorities; // the test authority given
    bool accepted;
};

// The first and last rows use the same certificate and host and differ only in the authority list,
// which shows that the list alone decides between them. The ForAnotherHost row keeps the authority
// and changes the host, so a valid signature is not enough.
const VerifyRow kVerifyRows[] = {
    {"SignedByTheAuthority", Site::Trusted, "127.0.0.1", true, true},
    {"SignedByTheAuthorityForItsName", Site::Trusted, "localhost", true, true},
    {"SignedByAnother", Site::Untrusted, "127.0.0.1", true, false},
    {"ForAnotherName", Site::OtherName, "127.0.0.1", true, false},
    {"ForAnotherHost", Site::Trusted, "example.test", true, false},
    {"NoAuthorityGiven", Site::Trusted, "127.0.0.1", false, false},
};

class CertificateTrustRows : public ::testing::TestWithParam<VerifyRow>
{
};

} // namespace

TEST_P(CertificateTrustRows, AcceptsOnlyAChainThatVerifiesForTheHost)
{
    const VerifyRow& row = GetParam();
    // Without certificates there is nothing to judge, so the test is skipped with the reason
    // instead of failing.
    if (!certificates().Made())
        GTEST_SKIP() << certificates().Error().toStdString();
    const QList<QSslCertificate> chain =
        QSslCertificate::fromPath(serverOf(certificates(), row.site).certificate);
    // fromPath returns an empty list for a file it cannot read; stopping here keeps a rejected row
    // from passing for that reason.
    ASSERT_EQ(chain.size(), 1);
    const QList<QSslCertificate> authorities = row.authorities
                                                   ? QSslCertificate::fromPath(certificates().AuthorityFile())
                                                   : QList<QSslCertificate>{};
    EXPECT_EQ(CertificateTrust::VerifiesAgainst(chain, QString::fromLatin1(row.host), authorities),
              row.accepted);
}

INSTANTIATE_TEST_SUITE_P(Chains, CertificateTrustRows, ::testing::ValuesIn(kVerifyRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses the certificate that the table accepts for this host, so the refusal comes from no store
// being named and not from the certificate.
TEST(CertificateTrust, NothingIsOverruledWhileNoStoreIsNamed)
{
    if (!certificates().Made())
        GTEST_SKIP() << certificates().Error().toStdString();
    const EnvironmentVariable file("SSL_CERT_FILE", QByteArray());
    const EnvironmentVariable dir("SSL_CERT_DIR", QByteArray());
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificates().Trusted().certificate);
    EXPECT_FALSE(CertificateTrust::AcceptRefused(chain, QStringLiteral("127.0.0.1")));
}

namespace
{

struct PageRow {
    const char* name;
    Site site;
    bool loads; // a real load time; otherwise 0 ms and the error page
};

const PageRow kPageRows[] = {
    {"SignedByTheNamedAuthorityLoads", Site::Trusted, true},
    {"SignedByAnotherGivesTheErrorPage", Site::Untrusted, false},
    {"ForAnotherNameGivesTheErrorPage", Site::OtherName, false},
};

// GoogleTest runs TearDown before it destroys the fixture, so the variables and the peer are still
// there while the base class tears down.
class ProbeTrust : public RealProbe, public ::testing::WithParamInterface<PageRow>
{
protected:
    // Set before the probe starts its helper, which takes the program's environment.
    std::unique_ptr<EnvironmentVariable> file;
    std::unique_ptr<EnvironmentVariable> dir;
    Peer site;
};

} // namespace

TEST_P(ProbeTrust, AnHttpsPageIsTrustedExactlyWhenTheChecksTrustIt)
{
    const PageRow& row = GetParam();
    if (!certificates().Made())
        GTEST_SKIP() << certificates().Error().toStdString();
    file =
        std::make_unique<EnvironmentVariable>("SSL_CERT_FILE", certificates().AuthorityFile().toLocal8Bit());
    // Emptied so that a directory named in the surrounding environment cannot add authorities of
    // its own.
    dir = std::make_unique<EnvironmentVariable>("SSL_CERT_DIR", QByteArray());
    const TestCertificates::Server server = serverOf(certificates(), row.site);
    // The peer announces its port after "PORT ", and that value goes into the page's address
    // below, so the start must have succeeded first.
    ASSERT_TRUE(site.Start(SystemPython(),
                           {PeersFolder() + "/http_peer.py", "tls", "0", server.certificate, server.key},
                           "PORT "))
        << site.Diagnostics().toStdString();
    const QString page = QStringLiteral("https://127.0.0.1:%1/").arg(QString::fromLatin1(site.ReadyValue()));

    const QByteArray entry = probe(page);
    if (row.loads) {
        EXPECT_GT(loadTime(entry), 0) << entry.constData();
        EXPECT_EQ(address(entry), page.toLatin1()) << entry.constData();
        EXPECT_TRUE(site.WaitFor("REQUEST /", 5000)) << "the page was asked for";
    } else {
        // The load time is a right-aligned field of five characters, so zero reads as four blanks
        // and a 0.
        EXPECT_EQ(loadTimeField(entry), "    0") << entry.constData();
        EXPECT_TRUE(address(entry).startsWith(WebBrowserErrorPagePrefix)) << entry.constData();
        // The error page's address carries the address that was asked for after the '#', which
        // ties the failure to this page.
        EXPECT_TRUE(address(entry).endsWith("#" + page.toLatin1())) << entry.constData();
        // The certificate is judged during the TLS handshake, before any HTTP request is sent, so
        // a refused site must not have seen one.
        EXPECT_FALSE(site.Output().contains("REQUEST /"))
            << "no page was asked for over a refused connection";
    }
}

INSTANTIATE_TEST_SUITE_P(Authorities, ProbeTrust, ::testing::ValuesIn(kPageRows),
                         [](const auto& info) { return std::string(info.param.name); });
