// A private certificate authority named in SSL_CERT_FILE is trusted by the checks as by the alert
// mail: one site, one authority, the transfer control and the mail socket give the same answer.

#include "platform/interfaces/IWinsock.h"
#include "tests/common/EnvironmentVariable.h"
#include "tests/common/TestCertificates.h"
#include "tests/components/InetComponentFixture.h"

namespace
{

struct TrustCase {
    const char* name;
    bool named;     // the test authority is named in SSL_CERT_FILE
    int16_t state;  // the check's final state
    int32_t code;   // and its error number
    bool encrypted; // the mail socket's connection is encrypted
};

class PrivateAuthority : public InetComponent, public ::testing::WithParamInterface<TrustCase>
{
};

} // namespace

TEST_P(PrivateAuthority, IsTrustedByTheChecksExactlyAsByTheMail)
{
    const TrustCase& c = GetParam();
    TestCertificates certificates;
    if (!certificates.Made())
        GTEST_SKIP() << certificates.Error().toStdString();
    EnvironmentVariable file("SSL_CERT_FILE",
                             c.named ? certificates.AuthorityFile().toLocal8Bit() : QByteArray());
    EnvironmentVariable dir("SSL_CERT_DIR", QByteArray());
    const TestCertificates::Server site = certificates.Trusted();
    ASSERT_TRUE(web.Start(SystemPython(),
                          {PeersFolder() + "/http_peer.py", "tls", "0", site.certificate, site.key}, "PORT "))
        << web.Diagnostics().toStdString();
    const QString port = QString::fromLatin1(web.ReadyValue());

    EXPECT_EQ(run(QStringLiteral("https://127.0.0.1:%1/").arg(port)), c.state) << infoAtEnd.toStdString();
    EXPECT_EQ(codeAtEnd, c.code) << infoAtEnd.toStdString();

    auto socket = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
    bool encrypted = false;
    bool failed = false;
    socket->Encrypted = [&] { encrypted = true; };
    socket->Error = [&](int32_t, const QString&) { failed = true; };
    socket->ConnectEncrypted(QStringLiteral("127.0.0.1"), port.toInt());
    EXPECT_TRUE(QTest::qWaitFor([&] { return encrypted || failed; }, 10000));
    EXPECT_EQ(encrypted, c.encrypted);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PrivateAuthority,
    ::testing::Values(TrustCase{"NamedInSslCertFile", true, IInet::icResponseCompleted, 0, true},
                      TrustCase{"NotNamed", false, IInet::icError, IInet::ErrorInvalidCa, false}),
    [](const auto& info) { return std::string(info.param.name); });
