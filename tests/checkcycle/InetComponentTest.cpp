/*
 * Drives the InetCtlsObjects.Inet control against servers on loopback and checks the states it
 * reports, its error numbers and the request text it sends. Most tests go through run, which
 * starts one GET and turns the event loop until the state callback has recorded a final state. The
 * callback also keeps what the control answers at that moment, and the tests compare these values
 * afterwards. The servers are either a Peer process playing a chosen mode, or a ScriptedServer
 * that lives in the test's own event loop.
 */
#include "CreateObject.h"
#include "IInet.h"
#include "Peers.h"
#include "Sandbox.h"

#include <QLibrary>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

// The transfer control msinet.ocx against real servers on loopback.
class InetComponent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
        inet->StateChanged = [this](int16_t s) {
            states.push_back(s);
            // What the owner reads while it handles the final state.
            if (s == IInet::icError || s == IInet::icResponseCompleted) {
                stillExecutingAtEnd = inet->StillExecuting();
                codeAtEnd = inet->ResponseCode();
            }
        };
    }
    void TearDown() override
    {
        // The control goes first because its callback writes to states, which is declared after
        // inet and would otherwise be destroyed before it.
        inet.reset();
        SetComponentFolder({});
    }

    bool startPeer(const char* mode)
    {
        if (!web.Start(SystemPython(), {PeersFolder() + "/http_peer.py", QString::fromLatin1(mode)}, "PORT "))
            return false;
        base = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(web.ReadyValue()));
        return true;
    }
    bool ended() const
    {
        return !states.empty() &&
               (states.back() == IInet::icError || states.back() == IInet::icResponseCompleted);
    }
    // Runs one request to its end and returns its final state.
    int16_t run(const QString& url, int timeoutMs = 10000)
    {
        // Without this the final state of an earlier run would satisfy ended() before the new
        // request had done anything.
        states.clear();
        inet->SetURL(url);
        inet->Execute(QString(), QStringLiteral("GET"));
        // Execute only starts the request: it is busy on return, and the callbacks come once the
        // event loop turns in the wait below.
        EXPECT_TRUE(inet->StillExecuting());
        EXPECT_TRUE(states.empty()) << "no state is reported from inside Execute";
        EXPECT_TRUE(QTest::qWaitFor([this] { return ended(); }, timeoutMs)) << url.toStdString();
        // After a wait that ran out this is the last intermediate state, or -1 if none came, so a
        // comparison with a final state fails too.
        return states.empty() ? int16_t(-1) : states.back();
    }
    // Port 0 lets the system choose a free port. The listener closes when the function returns, so
    // a connection to that port is then refused.
    static int freePortThatRefuses()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    Sandbox sb;
    std::unique_ptr<IInet> inet;
    std::vector<int16_t> states;
    // This and codeAtEnd start at values the tests do not expect, so a callback that never ran is
    // noticed. run does not reset them; they keep the values of the latest final state.
    bool stillExecutingAtEnd = true;
    int32_t codeAtEnd = -1;
    Peer web;
    QString base;
};

TEST_F(InetComponent, AnyAnswerIsACompletedResponseReportedInOrder)
{
    ASSERT_TRUE(startPeer("ok")) << web.Diagnostics().toStdString();
    for (const char* path : {"/", "/missing", "/error", "/redirect"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(run(base + QString::fromLatin1(path)), IInet::icResponseCompleted);
        // Comparing the whole list also shows that no state comes twice or out of order.
        EXPECT_EQ(states, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 12}));
        EXPECT_FALSE(stillExecutingAtEnd);
        // Zero holds for "/missing" and "/error" as well: an HTTP failure status is still an
        // answer, not an error of the control.
        EXPECT_EQ(codeAtEnd, 0);
    }
    // The redirect was an answer of its own, not followed.
    EXPECT_TRUE(web.WaitFor("REQUEST /redirect\n", 2000));
    // The line end in the needle keeps "/missing" and the other paths from counting. Only the
    // first round asks for "/", so a redirect followed to the root would make this two.
    EXPECT_EQ(web.Output().count("REQUEST /\n"), 1);
}

// A server scripted in the test: it takes one request, keeps its text and answers with `reply`,
// closing the connection afterwards when asked to.
class ScriptedServer
{
public:
    // Connections are served only while the event loop turns, as it does inside run. Set reply and
    // closeAfter before the request arrives, since they are read at that point.
    bool Listen(const QHostAddress& address)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                // A request may arrive in several pieces, so the text is gathered until the blank
                // line that ends the headers. m_answered keeps later data from drawing a second
                // reply.
                m_request += s->readAll();
                if (!m_answered && m_request.contains("\r\n\r\n")) {
                    m_answered = true;
                    s->write(reply);
                    // disconnectFromHost sends what is still waiting to be written before it
                    // closes, so the reply is not cut off.
                    if (closeAfter)
                        s->disconnectFromHost();
                }
            });
        });
        return m_server.listen(address, 0);
    }
    quint16 Port() const { return m_server.serverPort(); }
    QByteArray Request() const { return m_request; }

    // This default has no body and leaves the connection open, so a request can complete here only
    // on the strength of the headers.
    QByteArray reply = "HTTP/1.1 204 No Content\r\n\r\n";
    bool closeAfter = false;

private:
    QTcpServer m_server;
    QByteArray m_request;
    bool m_answered = false;
};

TEST_F(InetComponent, TheRequestNamesTheHostAndAsksTheServerToClose)
{
    struct Row {
        QHostAddress listen;
        const char* host;
    };
    for (const Row& row :
         {Row{QHostAddress::LocalHost, "127.0.0.1"}, Row{QHostAddress::LocalHostIPv6, "[::1]"}}) {
        SCOPED_TRACE(row.host);
        ScriptedServer server;
        if (!server.Listen(row.listen)) {
            ADD_FAILURE_AT(__FILE__, __LINE__) << "cannot listen on " << row.host;
            continue;
        }
        // An IPv6 address keeps its brackets in front of the port, as in "[::1]:40123", and the
        // Host header must repeat exactly that.
        const QString authority = QStringLiteral("%1:%2").arg(QLatin1String(row.host)).arg(server.Port());
        EXPECT_EQ(run(QStringLiteral("http://%1/page?q=1#part").arg(authority)), IInet::icResponseCompleted);
        EXPECT_EQ(states, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 12}));
        const QByteArray request = server.Request();
        // The query is sent, but the fragment "#part" stays with the client.
        EXPECT_TRUE(request.startsWith("GET /page?q=1 HTTP/1.1\r\n")) << request.constData();
        EXPECT_TRUE(request.contains("\r\nHost: " + authority.toLatin1() + "\r\n")) << request.constData();
        EXPECT_TRUE(request.contains("\r\nUser-Agent: ")) << request.constData();
        EXPECT_TRUE(request.contains("\r\nConnection: close\r\n")) << request.constData();
        EXPECT_TRUE(request.endsWith("\r\n\r\n"));
    }
}

TEST_F(InetComponent, AnswersThatAreNoHttpResponseAreInvalid)
{
    struct Row {
        const char* name;
        QByteArray reply;
        bool closeAfter;
    };
    // Each filler line is 10 + 1000 + 2 = 1012 bytes, so 300 of them make 303,600 bytes with no
    // blank line. The server then keeps the connection open, so the control has to give up by
    // itself.
    const QByteArray endlessHeaders =
        "HTTP/1.1 200 OK\r\n" + QByteArray("X-Filler: " + QByteArray(1000, 'x') + "\r\n").repeated(300);
    const std::vector<Row> rows = {
        {"header section without end", endlessHeaders, false},
        {"no status line", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false},
        {"closed within the headers", "HTTP/1.1 200 OK\r\nContent-", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedServer server;
        server.reply = row.reply;
        server.closeAfter = row.closeAfter;
        ASSERT_TRUE(server.Listen(QHostAddress::LocalHost));
        // This is longer than the ten seconds run waits, so a request that ended merely by its own
        // time limit would not pass.
        inet->SetRequestTimeout(20);
        EXPECT_EQ(run(QStringLiteral("http://127.0.0.1:%1/").arg(server.Port())), IInet::icError);
        EXPECT_EQ(codeAtEnd, IInet::ErrorInvalidServerResponse);
        EXPECT_FALSE(stillExecutingAtEnd);
    }
}

TEST_F(InetComponent, AnAddressWithoutASchemeIsHttp)
{
    ASSERT_TRUE(startPeer("ok"));
    EXPECT_EQ(run(base.mid(7) + "/"), IInet::icResponseCompleted);
}

TEST_F(InetComponent, FailuresCarryTheInternetErrorNumbers)
{
    EXPECT_EQ(run(QStringLiteral("http://127.0.0.1:%1/").arg(freePortThatRefuses())), IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorCannotConnect);
    EXPECT_EQ(inet->ResponseCode(), IInet::ErrorCannotConnect);
    EXPECT_FALSE(inet->ResponseInfo().isEmpty());

    // The top-level name "invalid" is reserved and never resolves.
    EXPECT_EQ(run(QStringLiteral("http://no-such-host.tavisent.invalid/")), IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorNameNotResolved);
    EXPECT_FALSE(stillExecutingAtEnd);
}

TEST_F(InetComponent, AServerThatClosesWithoutAnAnswerIsAnInvalidResponse)
{
    ASSERT_TRUE(startPeer("close"));
    EXPECT_EQ(run(base + "/"), IInet::icError);
    // The close can reach the client as an orderly end or as a reset, so either number is
    // accepted.
    EXPECT_TRUE(codeAtEnd == IInet::ErrorInvalidServerResponse || codeAtEnd == IInet::ErrorConnectionAborted)
        << codeAtEnd;
}

TEST_F(InetComponent, SilenceBeyondTheLimitIsATimeOut)
{
    ASSERT_TRUE(startPeer("hang"));
    EXPECT_EQ(inet->RequestTimeout(), 60);
    inet->SetRequestTimeout(1);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(run(base + "/", 5000), IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorTimeout);
    // The lower bound shows that the limit ended the request and not an earlier failure; 900
    // leaves some room for timer inaccuracy.
    EXPECT_GE(t.elapsed(), 900);
    // The request had gone out; the server just never answered.
    EXPECT_TRUE(web.Output().contains("REQUEST /"));
}

TEST_F(InetComponent, AnEndlessBodyIsNotRead)
{
    ASSERT_TRUE(startPeer("endless"));
    const long before = ResidentKiB();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(run(base + "/"), IInet::icResponseCompleted);
    // The connection is closed as soon as the headers are in, and nothing piles up.
    EXPECT_TRUE(web.WaitFor("CLOSED", 3000)) << web.Diagnostics().toStdString();
    // Data still flowing in after the last answer would show up in the memory figure during this
    // half second.
    QTest::qWait(500);
    EXPECT_LT(ResidentKiB() - before, 20 * 1024);
}

TEST_F(InetComponent, MalformedAddressesAreRefusedAtOnce)
{
    // In turn: empty, no host, a space in the host, another scheme, and a bracket that is never
    // closed.
    for (const char* url : {"", "http://", "http://exa mple.com/", "ftp://example.org/", "http://[::1/"}) {
        SCOPED_TRACE(url);
        inet->SetURL(QString::fromLatin1(url));
        try {
            inet->Execute(QString(), QStringLiteral("GET"));
            ADD_FAILURE() << "accepted";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.Number(), IInet::icBadUrl);
        }
        EXPECT_FALSE(inet->StillExecuting());
        // A refusal is thrown from Execute and must not be reported as a state too. Turning the
        // event loop briefly would let a late report through.
        QTest::qWait(20);
        EXPECT_TRUE(states.empty());
    }
}

TEST_F(InetComponent, OneRequestAtATime)
{
    ASSERT_TRUE(startPeer("hang"));
    inet->SetURL(base + "/");
    inet->Execute(QString(), QStringLiteral("GET"));
    try {
        inet->Execute(QString(), QStringLiteral("GET"));
        ADD_FAILURE() << "a second request was accepted";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Number(), IInet::icExecuting);
    }
    // Refusing the second request must leave the first one running.
    EXPECT_TRUE(inet->StillExecuting());
}

TEST_F(InetComponent, RegistersAndUnregistersItself)
{
    QLibrary lib(QStringLiteral(TAVISENT_BIN_DIR "/msinet.ocx"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    // The entry points are looked up by name, so the casts must match their real signature: no
    // arguments and an int result, zero for success.
    auto reg = reinterpret_cast<int (*)()>(lib.resolve("DllRegisterServer"));
    auto unreg = reinterpret_cast<int (*)()>(lib.resolve("DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    EXPECT_EQ(reg(), 0);
    const QByteArray records = Sandbox::ReadAll(sb.ConfigFolder() + "/Components.ini");
    EXPECT_TRUE(records.contains("InetCtlsObjects.Inet")) << records.constData();
    EXPECT_TRUE(records.contains("msinet.ocx"));
    EXPECT_EQ(unreg(), 0);
    EXPECT_FALSE(Sandbox::ReadAll(sb.ConfigFolder() + "/Components.ini").contains("InetCtlsObjects.Inet"));
}

TEST_F(InetComponent, AnUntrustedCertificateIsACertificateAuthorityError)
{
    const QString cert = sb.Root() + "/cert.pem", key = sb.Root() + "/key.pem";
    const int made =
        QProcess::execute(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                           "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // QProcess::execute returns a negative value when openssl cannot be started, so a machine
    // without it skips as well.
    if (made != 0)
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    ASSERT_TRUE(web.Start(SystemPython(), {PeersFolder() + "/http_peer.py", "tls", "0", cert, key}, "PORT "))
        << web.Diagnostics().toStdString();
    EXPECT_EQ(run(QStringLiteral("https://127.0.0.1:%1/").arg(QString::fromLatin1(web.ReadyValue()))),
              IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorInvalidCa);
}
