/*
 * Sends alerts through WebhookChannel to a receiver on loopback and checks the bytes that arrive
 * or the reason given for a failure. The channel tests build it with an address, a format and a
 * token source, then send the fixture's sample event, whose fixed time makes the expected text
 * repeatable. Results come back through a callback, so the event loop has to run between sending
 * and checking; sendAndWait does this for tests that need no control over the timing. The last
 * test calls the text functions directly, without a channel or a network.
 */
#include "monitor/outbound/WebhookChannel.h"
#include "monitor/outbound/WebhookText.h"
#include "tests/scenarios/checkcycle/OutboundFixture.h"

#include <QElapsedTimer>

namespace
{

// Sends one alert and waits for its result.
ChannelResult sendAndWait(AlertChannel& channel, const AlertEvent& event, int timeoutMs = 10000)
{
    std::optional<ChannelResult> result;
    // Becomes true only after send() has returned, so a callback made during the call itself finds
    // it false and fails the test.
    bool returned = false;
    channel.send(event, AlertOptions{}, [&](ChannelResult r) {
        EXPECT_TRUE(returned) << "the result came from inside send()";
        EXPECT_FALSE(result) << "the result came twice";
        result = r;
    });
    returned = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, timeoutMs));
    // After a timeout the caller gets an undelivered result with a reason, so it can read both
    // fields without a check.
    return result.value_or(ChannelResult{false, QStringLiteral("no result")});
}

struct WebhookCase {
    const char* name;
    WebhookFormat format;
    AlertKind kind;
    // Empty means that no token is stored and no Authorization line is expected.
    const char* token;
    const char* headers; // after the control's own, before the length
    const char* body;
};

// The sample address has a space at each end and the expected text has none. Only the Up rows
// carry an outage length: 754 s is sent as a plain number in JSON and as 12 min 34 s in text,
// since 12 * 60 + 34 = 754. The title names the host alone.
const WebhookCase kWebhookCases[] = {
    {"JsonDown", WebhookFormat::Json, AlertKind::Down, "", "Content-Type: application/json\r\n",
     R"({"event":"down","url":"https://example.org/shop","reason":"","time":"2026-12-25T16:04:05+01:00","outage_seconds":null})"},
    {"JsonUpWithToken", WebhookFormat::Json, AlertKind::Up, "t0k-3n.x",
     "Content-Type: application/json\r\nAuthorization: Bearer t0k-3n.x\r\n",
     R"({"event":"up","url":"https://example.org/shop","reason":"","time":"2026-12-25T16:04:05+01:00","outage_seconds":754})"},
    {"JsonTest", WebhookFormat::Json, AlertKind::Test, "secret-1",
     "Content-Type: application/json\r\nAuthorization: Bearer secret-1\r\n",
     R"({"event":"test","url":"https://example.org/shop","reason":"","time":"2026-12-25T16:04:05+01:00","outage_seconds":null})"},
    {"NtfyDown", WebhookFormat::Ntfy, AlertKind::Down, "tk_abc",
     "Content-Type: text/plain; charset=utf-8\r\nTitle: example.org is down\r\nPriority: 5\r\n"
     "Tags: rotating_light\r\nAuthorization: Bearer tk_abc\r\n",
     "Web Site https://example.org/shop is down, detected by Tavisent at 2026-12-25T16:04:05+01:00."},
    {"NtfyUp", WebhookFormat::Ntfy, AlertKind::Up, "",
     "Content-Type: text/plain; charset=utf-8\r\nTitle: example.org is up\r\nPriority: 3\r\n"
     "Tags: white_check_mark\r\n",
     "Web Site https://example.org/shop is up again at 2026-12-25T16:04:05+01:00, after 12 min 34 s down."},
};

class WebhookBytes : public Outbound, public ::testing::WithParamInterface<WebhookCase>
{
};

} // namespace

// Compares the whole request as one string, so the order of the headers counts as much as their
// text.
TEST_P(WebhookBytes, TheReceiverGetsExactlyTheseBytes)
{
    const WebhookCase& c = GetParam();
    ASSERT_TRUE(receiver.Listen());
    // The channel gets a token source in either case, so the rows without a token also cover a
    // store that has nothing to give.
    if (*c.token)
        keepToken(kWebhookTokenAccount, QString::fromUtf8(c.token));
    WebhookChannel channel(url("/hook?src=tavisent"), c.format, tokenFrom(kWebhookTokenAccount));
    const ChannelResult result = sendAndWait(channel, sampleEvent(c.kind));
    EXPECT_TRUE(result.delivered) << result.why.toStdString();
    ASSERT_EQ(receiver.Requests().size(), 1);
    EXPECT_EQ(receiver.Requests().front().toStdString(),
              (head("POST", "/hook?src=tavisent", receiver.Port()) + c.headers +
               "Content-Length: " + QByteArray::number(qsizetype(strlen(c.body))) + "\r\n\r\n" + c.body)
                  .toStdString());
}

INSTANTIATE_TEST_SUITE_P(Formats, WebhookBytes, ::testing::ValuesIn(kWebhookCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Outbound, AWebhookOverTlsIsSentWhenTheCertificateIsTrustedAndRefusedWhenNot)
{
    QString cert, key;
    if (!MakeTestCertificate(sb.Root(), QStringLiteral("localhost"), &cert, &key))
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    ASSERT_TRUE(receiver.Listen(cert, key));
    const QString address = QStringLiteral("https://localhost:%1/hook").arg(receiver.Port());
    {
        WebhookChannel untrusted(address, WebhookFormat::Json, {});
        const ChannelResult result = sendAndWait(untrusted, sampleEvent(AlertKind::Down));
        EXPECT_FALSE(result.delivered);
        EXPECT_TRUE(result.why.contains(QStringLiteral("certificate authority"))) << result.why.toStdString();
        // The refusal must come before the request is written; the count of 1 further down also
        // relies on this attempt leaving nothing behind.
        EXPECT_TRUE(receiver.Requests().isEmpty());
    }
    // Created after the first attempt, which has to fail without it, and outside the inner block
    // so that it lives while the second channel sends.
    TrustedForTest trusted(cert);
    keepToken(kWebhookTokenAccount, QStringLiteral("over-tls"));
    WebhookChannel channel(address, WebhookFormat::Json, tokenFrom(kWebhookTokenAccount));
    const ChannelResult result = sendAndWait(channel, sampleEvent(AlertKind::Down));
    EXPECT_TRUE(result.delivered) << result.why.toStdString();
    ASSERT_EQ(receiver.Requests().size(), 1);
    const QByteArray request = receiver.Requests().front();
    EXPECT_TRUE(request.startsWith("POST /hook HTTP/1.1\r\nHost: localhost:")) << request.constData();
    EXPECT_TRUE(request.contains("\r\nAuthorization: Bearer over-tls\r\n")) << request.constData();
    EXPECT_EQ(Receiver::Body(request), WebhookText::Json(sampleEvent(AlertKind::Down)));
}

TEST_F(Outbound, AWebhookThatFailsSaysWhyAndNeverHoldsTheCallerUp)
{
    struct Row {
        const char* name;
        QByteArray reply;
        bool silent;
        bool listening;
        const char* why;
    };
    // A redirect counts as a failure and is not followed. The answers are quoted without the HTTP
    // version, such as 404 Not Found.
    const Row rows[] = {
        {"500", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", false, true,
         "the answer was \"500 Internal Server Error\""},
        {"404", "HTTP/1.1 404 Not Found\r\n\r\n", false, true, "the answer was \"404 Not Found\""},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n\r\n", false, true,
         "the answer was \"302 Found\""},
        {"never answers", {}, true, true, "no complete answer within 2 seconds"},
        {"refused", {}, false, false, "refused the connection"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Receiver peer;
        peer.reply = row.reply;
        peer.silent = row.silent;
        QString address;
        if (row.listening) {
            ASSERT_TRUE(peer.Listen());
            address = QStringLiteral("http://127.0.0.1:%1/hook").arg(peer.Port());
        } else {
            // Listening on port 0 makes the system pick a free port. The server closes at the end
            // of this block, so nothing is listening there when the channel connects.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            address = QStringLiteral("http://127.0.0.1:%1/hook").arg(closed.serverPort());
        }
        // The last argument is the time limit in seconds that the silent row's reason quotes.
        WebhookChannel channel(address, WebhookFormat::Ntfy, {}, 2);
        QElapsedTimer t;
        t.start();
        std::optional<ChannelResult> result;
        // Called directly instead of through sendAndWait, because the time of send() alone is
        // measured: under 100 ms for the call, under 5 s until the result, even when the 2 s limit
        // runs out.
        channel.send(sampleEvent(AlertKind::Down), AlertOptions{}, [&](ChannelResult r) { result = r; });
        EXPECT_LT(t.elapsed(), 100) << "send() waited";
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 8000));
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_FALSE(result->delivered);
        EXPECT_TRUE(result->why.contains(QLatin1String(row.why))) << result->why.toStdString();
        // Named by its peer alone: a path or query may be a secret (an ntfy topic).
        EXPECT_FALSE(result->why.contains(QStringLiteral("/hook"))) << result->why.toStdString();
    }
}

// The options changed while the secret store was still asked for the token: the webhook made for the
// old options is gone, and its request with it, whenever the store answers.
TEST_F(Outbound, ARequestWhoseWebhookWentWhileItsTokenWasAskedForIsDropped)
{
    ASSERT_TRUE(receiver.Listen());
    // Holds the channel's token callback, so the test decides when the store answers.
    TokenDone answerLater;
    auto hook = std::make_unique<WebhookChannel>(url("/hook"), WebhookFormat::Json,
                                                 [&](TokenDone done) { answerLater = std::move(done); });
    bool heard = false;
    hook->send(sampleEvent(AlertKind::Down), AlertOptions{}, [&](ChannelResult) { heard = true; });
    // The token has to be requested before the channel is destroyed; otherwise there would be no
    // pending answer to deliver late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(answerLater); }, 5000));
    hook.reset();
    answerLater(std::optional<QString>(QStringLiteral("tok")));
    // Gives a request that was wrongly sent time to arrive, so the empty receiver means something.
    QTest::qWait(300);
    EXPECT_FALSE(heard);
    EXPECT_TRUE(receiver.Requests().isEmpty());
}

TEST_F(Outbound, AnAddressThatIsNoHttpUrlIsRefusedWithoutRepeatingIt)
{
    // The first address has the wrong scheme, the second the right one but no host.
    for (const char* address : {"ftp://127.0.0.1/secret-topic", "http:///secret-topic"}) {
        SCOPED_TRACE(address);
        WebhookChannel channel(QString::fromLatin1(address), WebhookFormat::Ntfy, {});
        const ChannelResult result = sendAndWait(channel, sampleEvent(AlertKind::Down));
        EXPECT_FALSE(result.delivered);
        EXPECT_TRUE(result.why.startsWith(QStringLiteral("the address is not an http or https URL")))
            << result.why.toStdString();
        EXPECT_FALSE(result.why.contains(QStringLiteral("secret-topic"))) << result.why.toStdString();
    }
}

TEST_F(Outbound, AWebhookGoesThroughTheProxy)
{
    ASSERT_TRUE(receiver.Listen());
    TinyProxy proxy;
    const QString folder = sb.Root() + "/proxy";
    QDir().mkpath(folder);
    ASSERT_TRUE(proxy.Start(folder, "127.0.0.1 localhost\n127.0.0.1 hooks.tavisent.test\n"))
        << proxy.Diagnostics().toStdString();
    qputenv("http_proxy", proxy.Url().toLatin1());
    keepToken(kWebhookTokenAccount, QStringLiteral("via-proxy"));
    // The name is known to the proxy alone.
    const QString address = QStringLiteral("http://hooks.tavisent.test:%1/topic").arg(receiver.Port());
    WebhookChannel channel(address, WebhookFormat::Ntfy, tokenFrom(kWebhookTokenAccount));
    const ChannelResult result = sendAndWait(channel, sampleEvent(AlertKind::Down));
    EXPECT_TRUE(result.delivered) << result.why.toStdString();
    ASSERT_EQ(receiver.Requests().size(), 1);
    const QByteArray request = receiver.Requests().front();
    // The receiver sees the path alone while the proxy's log shows the full address, which proves
    // that the request went through the proxy.
    EXPECT_TRUE(request.startsWith("POST /topic HTTP/1.1\r\n")) << request.constData();
    // Each line is searched with a line break on both sides, so it must be a complete header and
    // not part of a longer one.
    for (const char* line : {"Title: example.org is down", "Priority: 5", "Tags: rotating_light",
                             "Authorization: Bearer via-proxy"})
        EXPECT_TRUE(request.contains(QByteArray("\r\n") + line + "\r\n")) << line << "\n"
                                                                          << request.constData();
    EXPECT_EQ(Receiver::Body(request), WebhookText::Ntfy(sampleEvent(AlertKind::Down)).body);
    EXPECT_TRUE(proxy.Log().contains("POST " + address.toLatin1() + " HTTP/1.1")) << proxy.Log().constData();
}

TEST(WebhookText, TimesCarryTheirOffsetAndTextIsEscaped)
{
    EXPECT_EQ(WebhookText::IsoTime(QDateTime(QDate(2026, 7, 1), QTime(0, 0, 9), QTimeZone(0))),
              QStringLiteral("2026-07-01T00:00:09+00:00"));
    // The offset is -(3 * 3600 + 1800) = -12600 s, which reads as -03:30.
    EXPECT_EQ(
        WebhookText::IsoTime(QDateTime(QDate(2026, 7, 1), QTime(23, 59, 0), QTimeZone(-(3 * 3600 + 1800)))),
        QStringLiteral("2026-07-01T23:59:00-03:30"));
    AlertEvent e = sampleEvent(AlertKind::Reminder);
    // The trailing line break is trimmed from the address, while the inner quotes and backslash
    // are escaped. A reminder has no outage length, because sampleEvent sets one for Up alone.
    e.url = QStringLiteral("http://x.test/\"a\\b\"\n");
    e.reason = QStringLiteral("HTTP 500 \"Internal\"");
    EXPECT_EQ(
        WebhookText::Json(e),
        QByteArray(R"({"event":"reminder","url":"http://x.test/\"a\\b\"","reason":"HTTP 500 \"Internal\"",)"
                   R"("time":"2026-12-25T16:04:05+01:00","outage_seconds":null})"));
    // A title out of a typed address cannot split the request.
    EXPECT_EQ(WebhookText::HeaderValue(QStringLiteral("a\r\nHost: evil")), QStringLiteral("a  Host: evil"));
}
