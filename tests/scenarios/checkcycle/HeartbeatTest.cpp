/*
 * Checks what a heartbeat ping puts on the wire and what it leaves on the terminal. The
 * parameterized test feeds a fixed up or down report through a sender to a loopback receiver and
 * compares the whole request with a table row. Two further tests capture stderr around a sender's
 * life and count the lines it wrote. The last kind joins a real job to a sender through the job's
 * checkEnded signal, with a receiver that stays silent. Pings run in the background, so the tests
 * wait for requests to arrive or for Running() to fall to zero before they judge.
 */
#include "monitor/job/MonitorJob.h"
#include "monitor/outbound/HeartbeatSender.h"
#include "platform/interfaces/IInet.h"
#include "tests/common/JobSettings.h"
#include "tests/common/ResponderSurface.h"
#include "tests/scenarios/checkcycle/OutboundFixture.h"

#include <QElapsedTimer>

namespace
{

struct PingCase {
    const char* name;
    HeartbeatFormat format;
    const char* path; // of the heartbeat URL the user gave
    bool up;
    const char* request; // the head's first line, then what follows the control's own header lines
};

// The down message holds a space, an ampersand, a colon and a percent sign, so a row that carries
// it shows that each is percent-encoded and cannot split the query.
const CheckReport kUp{true, 123, QStringLiteral("200 OK")};
const CheckReport kDown{false, 20001, QStringLiteral("no answer & no luck: 100%")};

// The rows also pin how the user's URL is joined: a trailing slash is not doubled before "fail", a
// query such as rid=7 stays behind the added path, and Kuma's own sample query is replaced, not
// appended to. For Gatus, the site's host becomes the key with its dots turned to dashes, and its
// /cart path is left out.
const PingCase kPingCases[] = {
    {"HealthchecksUp", HeartbeatFormat::Healthchecks, "/ping/4f1c", true, "GET /ping/4f1c|\r\n"},
    {"HealthchecksDown", HeartbeatFormat::Healthchecks, "/ping/4f1c/", false, "GET /ping/4f1c/fail|\r\n"},
    {"HealthchecksDownWithAQuery", HeartbeatFormat::Healthchecks, "/ping/4f1c?rid=7", false,
     "GET /ping/4f1c/fail?rid=7|\r\n"},
    {"KumaUp", HeartbeatFormat::Kuma, "/api/push/K1?status=up&msg=OK&ping=", true,
     "GET /api/push/K1?status=up&msg=OK&ping=123|\r\n"},
    {"KumaDown", HeartbeatFormat::Kuma, "/api/push/K1", false,
     "GET /api/push/K1?status=down&msg=no%20answer%20%26%20no%20luck%3A%20100%25&ping=20001|\r\n"},
    {"GatusUp", HeartbeatFormat::Gatus, "/", true,
     "POST /api/v1/endpoints/tavisent_shop-example-org/external?success=true&duration=123ms|"
     "Authorization: Bearer gatus-t0ken\r\nContent-Length: 0\r\n\r\n"},
    {"GatusDown", HeartbeatFormat::Gatus, "", false,
     "POST /api/v1/endpoints/tavisent_shop-example-org/external?success=false&"
     "error=no%20answer%20%26%20no%20luck%3A%20100%25&duration=20001ms|"
     "Authorization: Bearer gatus-t0ken\r\nContent-Length: 0\r\n\r\n"},
};

class HeartbeatBytes : public Outbound, public ::testing::WithParamInterface<PingCase>
{
};

const QString kSite = QStringLiteral("https://shop.example.org/cart");

} // namespace

TEST_P(HeartbeatBytes, TheReceiverGetsExactlyTheseBytes)
{
    const PingCase& c = GetParam();
    ASSERT_TRUE(receiver.Listen());
    // The token is stored for every format, so the exact comparison also proves that the
    // Healthchecks and Kuma requests don't carry it.
    keepToken(kHeartbeatTokenAccount, QStringLiteral("gatus-t0ken"));
    HeartbeatSender sender(url(QString::fromLatin1(c.path)), c.format, tokenFrom(kHeartbeatTokenAccount));
    sender.Ping(kSite, c.up ? kUp : kDown);
    ASSERT_TRUE(receiver.WaitForRequests(1, 5000));
    // The bar parts the request line from the tail: "GET /ping/4f1c|\r\n" gives method "GET",
    // target "/ping/4f1c" and the tail "\r\n". The common header lines from head() go between
    // them, so no row may use a bar of its own.
    const QList<QByteArray> parts = QByteArray(c.request).split('|');
    const QByteArray method = parts[0].left(parts[0].indexOf(' '));
    const QByteArray target = parts[0].mid(parts[0].indexOf(' ') + 1);
    QByteArray expected =
        head(QString::fromLatin1(method), QString::fromLatin1(target), receiver.Port()) + parts[1];
    EXPECT_EQ(receiver.Requests().front().toStdString(), expected.toStdString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.Running() == 0; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Formats, HeartbeatBytes, ::testing::ValuesIn(kPingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Outbound, AFailedPingIsOneDiagnosticLine)
{
    struct Row {
        const char* name;
        bool silent;
        bool listening;
        const char* why;
    };
    // One row fails at once and the other only when the sender's time runs out, so both ways of
    // ending must give a single line.
    for (const Row& row : {Row{"refused", false, false, "refused the connection"},
                           Row{"never answers", true, true, "no complete answer within 2 seconds"}}) {
        SCOPED_TRACE(row.name);
        Receiver peer;
        peer.silent = row.silent;
        quint16 port = 0;
        if (row.listening) {
            ASSERT_TRUE(peer.Listen());
            port = peer.Port();
        } else {
            // Listening on port 0 yields a free port; the socket closes at the end of this block,
            // so the later ping finds nobody there.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            port = closed.serverPort();
        }
        StderrCapture err(sb.Root() + "/stderr");
        {
            // The last argument is the time limit in seconds, which the "never answers" row
            // expects to read back in its message.
            HeartbeatSender sender(QStringLiteral("http://127.0.0.1:%1/ping/secret-key").arg(port),
                                   HeartbeatFormat::Healthchecks, {}, 2);
            QElapsedTimer t;
            t.start();
            sender.Ping(kSite, kDown);
            // Ping must return before its outcome is known, even for the peer that takes two
            // seconds to fail.
            EXPECT_LT(t.elapsed(), 100) << "the ping waited";
            EXPECT_TRUE(QTest::qWaitFor([&] { return sender.Running() == 0; }, 8000));
        }
        const QByteArray text = err.Text();
        EXPECT_EQ(text.count('\n'), 1) << text.constData();
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("Tavisent: heartbeat to 127.0.0.1:%1 not sent: ").arg(port).toLatin1()))
            << text.constData();
        EXPECT_TRUE(text.contains(row.why)) << text.constData();
        // The URL's path can itself be the key to the heartbeat, so the line may name only host
        // and port.
        EXPECT_FALSE(text.contains("secret-key")) << text.constData();
    }
}

// A ping that hangs at its receiver holds up neither the check it reports nor the next one.
TEST_F(Outbound, APingThatNeverEndsDelaysNoCheck)
{
    Peer web;
    ASSERT_TRUE(web.Start(SystemPython(), {PeersFolder() + "/http_peer.py", "ok"}, "PORT "));
    const QString site = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(web.ReadyValue()));
    receiver.silent = true;
    ASSERT_TRUE(receiver.Listen());
    // The 30 second limit outlasts the whole test, so the first ping cannot time out and make room
    // for the second.
    HeartbeatSender sender(url(QStringLiteral("/ping/1")), HeartbeatFormat::Healthchecks, {}, 30);
    MonitorSettings settings = JobSettings(site, QStringLiteral("5"), QStringLiteral("1"));
    ResponderSurface surface;
    MonitorJob job(settings, surface);
    int checks = 0;
    QObject::connect(&job, &MonitorJob::checkEnded, [&](bool up, qint64 ms, const QString& message) {
        EXPECT_TRUE(up) << message.toStdString();
        EXPECT_GE(ms, 0);
        ++checks;
        sender.Ping(site, CheckReport{up, ms, message});
    });
    QElapsedTimer t;
    t.start();
    job.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checks == 1; }, 5000));
    ASSERT_TRUE(receiver.WaitForRequests(1, 5000));
    // The first ping still waits for its answer while the next check is made and ends.
    job.checkNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checks == 2; }, 5000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(job.State(), JobState::Safe);
    ASSERT_TRUE(receiver.WaitForRequests(2, 5000));
    // Both pings are still open, which proves that the second check ended while the first ping
    // hung.
    EXPECT_EQ(sender.Running(), 2);
    job.stop();
}

// Gatus refuses a result without the endpoint's token: a sender that has none to send says so on the
// terminal, once, and the pings still go (Gatus's answer is the user's to see).
TEST_F(Outbound, AGatusPingWithoutItsTokenIsSaidOnce)
{
    const struct {
        const char* name;
        bool source; // a token source at all (a secret store)
        const char* says;
    } rows[] = {{"NoneStored", true, "none is stored"}, {"NoSecretStore", false, "no secret store"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Receiver peer;
        ASSERT_TRUE(peer.Listen());
        StderrCapture err(sb.Root() + "/stderr-" + row.name);
        {
            // An empty TokenSource stands for having no secret store, while the other row has a
            // source that finds nothing under the account; the wording must tell the two apart.
            HeartbeatSender sender(QStringLiteral("http://127.0.0.1:%1/").arg(peer.Port()),
                                   HeartbeatFormat::Gatus,
                                   row.source ? tokenFrom(kHeartbeatTokenAccount) : TokenSource());
            sender.Ping(kSite, kUp);
            sender.Ping(kSite, kDown);
            ASSERT_TRUE(peer.WaitForRequests(2, 5000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return sender.Running() == 0; }, 5000));
        }
        const QByteArray text = err.Text();
        // Two pings went out, one up and one down, yet a single line is expected: the notice
        // belongs to the sender, not to each ping.
        EXPECT_EQ(text.count('\n'), 1) << text.constData();
        EXPECT_TRUE(text.contains("Gatus requires the external endpoint's token")) << text.constData();
        EXPECT_TRUE(text.contains(row.says)) << text.constData();
    }
}
