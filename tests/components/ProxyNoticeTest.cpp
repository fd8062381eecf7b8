// A proxy variable that cannot be understood: the check goes straight to the server, one line on
// standard error names the variable and why, and a failed check says the proxy setting was not
// understood, so a user whose network needs the proxy learns why the site looks down.

#include "platform/interfaces/ProxyNotice.h"
#include "tests/components/InetComponentFixture.h"

namespace
{

struct NoticeCase {
    const char* name;
    const char* variable;
    const char* value;
    const char* why; // in the line on standard error
};

class UnusableProxyVariable : public InetComponent, public ::testing::WithParamInterface<NoticeCase>
{
};

} // namespace

TEST_P(UnusableProxyVariable, IsSaidOnceAndTheFailedCheckSaysTheProxySettingWasNotUnderstood)
{
    const NoticeCase& c = GetParam();
    qputenv(c.variable, c.value);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(freePortThatRefuses());
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(refused), IInet::icError);
    const int32_t firstCode = codeAtEnd;
    const QString firstInfo = infoAtEnd;
    EXPECT_EQ(run(refused), IInet::icError);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(firstCode, IInet::ErrorCannotConnect) << firstInfo.toStdString();
    EXPECT_TRUE(firstInfo.contains(ProxyNotice::NotUnderstood() + ": " + c.variable))
        << firstInfo.toStdString();
    EXPECT_EQ(ProxyNotice::AlertReason(firstInfo), "the proxy setting was not understood");
    EXPECT_EQ(infoAtEnd, firstInfo) << "the second check says the same";
    const std::string line =
        std::string("Tavisent: the proxy variable ") + c.variable + " is not used: " + c.why;
    const auto at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("the proxy variable", at + line.size()), std::string::npos) << "said twice: " << err;
    EXPECT_EQ(err.find("secret"), std::string::npos) << "the value, with its password, was written: " << err;
}

INSTANTIATE_TEST_SUITE_P(
    Values, UnusableProxyVariable,
    ::testing::Values(NoticeCase{"PortOutOfRange", "http_proxy", "http://user:secret@127.0.0.1:99999/",
                                 "its port is not a number from 1 to 65535"},
                      NoticeCase{"NotAnAddress", "HTTP_PROXY", "http://user:secret@[proxy",
                                 "it is not a proxy address"},
                      NoticeCase{"ASocksProxy", "all_proxy", "socks5://user:secret@127.0.0.1:1080",
                                 "it names a socks5 proxy, and only HTTP proxies can be used"}),
    [](const auto& info) { return std::string(info.param.name); });

// A check that goes through whatever the variables name says nothing of them when it succeeds, and a
// failure with understood variables has no word of the proxy setting.
TEST_F(InetComponent, AFailureWithUnderstoodProxyVariablesSaysNothingOfThem)
{
    qputenv("no_proxy", "127.0.0.1");
    qputenv("http_proxy", "http://127.0.0.1:3128/");
    EXPECT_EQ(run(QStringLiteral("http://127.0.0.1:%1/").arg(freePortThatRefuses())), IInet::icError);
    EXPECT_EQ(ProxyNotice::AlertReason(infoAtEnd), QString()) << infoAtEnd.toStdString();
}
