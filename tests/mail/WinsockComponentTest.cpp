/*
 * Tests the socket component behind IWinsock against real peers on the loopback interface, and its
 * registration. Its calls only start the work; results arrive while the event loop runs, which is
 * why the tests wait with qWaitFor and a time limit. Misuse is expected as a PlatformError thrown
 * by the call itself, while network failures are expected through the Error handler that listen()
 * connects to an Events record.
 */
#include "platform/interfaces/ComponentRecords.h"
#include "platform/interfaces/PlatformError.h"
#include "tests/common/ScriptedSmtpServer.h"
#include "tests/mail/MailPeers.h"
#include "tests/mail/MailTestSupport.h"

#include <QLibrary>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <sys/socket.h>

namespace
{

struct Events {
    QByteArray received;
    int arrivals = 0;
    int peerClosed = 0;
    int32_t errorNumber = 0;
    QString errorText;
};

// The handlers keep references to both arguments, so `e` has to outlive every event the socket can
// still raise. A further call replaces the handlers, which gives each case of a loop a fresh
// record.
void listen(IWinsock& s, Events& e)
{
    s.DataArrival = [&](int32_t) {
        ++e.arrivals;
        // One message may arrive in several pieces, so the data is appended, and tests compare the
        // sum instead of counting arrivals.
        e.received += s.GetData();
    };
    s.PeerClosed = [&] { ++e.peerClosed; };
    s.Error = [&](int32_t n, const QString& d) {
        e.errorNumber = n;
        e.errorText = d;
    };
}

class WinsockTest : public MailSessionTest
{
protected:
    // A connected pair: the component as client, a QTcpSocket of the test as server side.
    QTcpSocket* ConnectToServer()
    {
        // Port 0 lets the system pick a free port. The two waits below are both needed, as the
        // server can have the connection before the component has noticed that it stands.
        server.listen(QHostAddress::LocalHost, 0);
        Socket->Connect(QStringLiteral("127.0.0.1"), server.serverPort());
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
        peer = server.nextPendingConnection();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Socket->State() == IWinsock::sckConnected; }, 5000));
        return peer;
    }
    QTcpServer server;
    // The server owns the accepted socket and may delete it, and QPointer turns null when that
    // happens.
    QPointer<QTcpSocket> peer;
};

} // namespace

TEST_F(WinsockTest, ConnectsReceivesAndSends)
{
    Events e;
    listen(*Socket, e);
    EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
    server.listen(QHostAddress::LocalHost, 0);
    Socket->Connect(QStringLiteral("localhost"), server.serverPort());
    EXPECT_NE(Socket->State(), IWinsock::sckClosed); // resolving or connecting until the loop runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return Socket->State() == IWinsock::sckConnected; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    QTcpSocket* p = server.nextPendingConnection();
    // The client's own port is the one the server sees as its peer's, which proves that both ends
    // belong to the same connection.
    EXPECT_EQ(Socket->LocalPort(), p->peerPort());
    EXPECT_FALSE(Socket->LocalHostName().isEmpty());

    p->write("220 hello\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.received == "220 hello\r\n"; }, 5000));
    EXPECT_GE(e.arrivals, 1);
    EXPECT_EQ(Socket->GetData(), QByteArray()); // taken already

    Socket->SendData("HELO me\r\n");
    // readAll removes what it returns, so the pieces are collected outside the lambda, which runs
    // once per poll.
    QByteArray atServer;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            atServer += p->readAll();
            return atServer == "HELO me\r\n";
        },
        5000));
    EXPECT_EQ(Socket->BytesToSend(), 0);
    EXPECT_EQ(e.errorNumber, 0);
}

TEST_F(WinsockTest, SendDataQueuesAndReturnsAtOnce)
{
    QTcpSocket* p = ConnectToServer();
    ASSERT_NE(p, nullptr);
    const QByteArray big(8 * 1024 * 1024, 'x');
    Socket->SendData(big); // nothing has run the event loop yet, so it all waits in the queue
    EXPECT_EQ(Socket->BytesToSend(), big.size());
    qint64 got = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += p->readAll().size();
            return got == big.size();
        },
        20000));
    EXPECT_EQ(Socket->BytesToSend(), 0);
}

TEST_F(WinsockTest, PeerCloseLeavesTheClosingStateAndKeepsWhatCameBefore)
{
    Events e;
    listen(*Socket, e);
    QTcpSocket* p = ConnectToServer();
    ASSERT_NE(p, nullptr);
    p->write("221 Bye\r\n");
    p->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Socket->State() == IWinsock::sckClosing; }, 5000));
    EXPECT_EQ(e.received, "221 Bye\r\n");
    EXPECT_EQ(e.peerClosed, 1);
    EXPECT_EQ(e.errorNumber, 0); // an orderly close is no error
    // A try block is used because both the number and the text of the error are checked. FAIL()
    // leaves the test when nothing is thrown.
    try {
        Socket->SendData("QUIT\r\n");
        FAIL() << "sending on a closed connection must fail at once";
    } catch (const PlatformError& err) {
        EXPECT_EQ(err.Number(), IWinsock::sckWrongProtocolOrState);
        EXPECT_TRUE(err.Description().contains("closed by the peer")) << err.Description().toStdString();
    }
    // The peer's close alone leaves the socket in sckClosing; it takes this call to reach
    // sckClosed.
    Socket->Close();
    EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
}

TEST_F(WinsockTest, ConnectingTwiceIsRefusedAtOnce)
{
    ASSERT_NE(ConnectToServer(), nullptr);
    try {
        Socket->Connect(QStringLiteral("127.0.0.1"), server.serverPort());
        FAIL() << "expected an error";
    } catch (const PlatformError& err) {
        EXPECT_EQ(err.Number(), IWinsock::sckInvalidOp);
    }
    // Close makes it usable again.
    Socket->Close();
    Socket->Connect(QStringLiteral("127.0.0.1"), server.serverPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Socket->State() == IWinsock::sckConnected; }, 5000));
}

TEST_F(WinsockTest, OnlyTcpIsOffered)
{
    Socket->SetProtocol(IWinsock::sckTCPProtocol);
    // The refused call must also leave the protocol as it was, which the next line checks.
    EXPECT_THROW(Socket->SetProtocol(IWinsock::sckUDPProtocol), PlatformError);
    EXPECT_EQ(Socket->Protocol(), IWinsock::sckTCPProtocol);
}

struct FailureCase {
    const char* name;
    int32_t number;
    const char* words;
};

TEST_F(WinsockTest, ConnectionFailuresComeAsErrorEventsAPersonCanActOn)
{
    // The texts are only beginnings, because the port that follows changes from run to run.
    const std::vector<FailureCase> cases = {
        {"refused", IWinsock::sckConnectionRefused,
         "Connection refused: nothing accepts connections on 127.0.0.1 port"},
        {"unknown host", IWinsock::sckHostNotFound,
         "Host not found: no address is known for the name "
         "\"no-such-host.invalid\""},
        {"reset", IWinsock::sckConnectionReset, "Connection reset: 127.0.0.1 port"},
    };
    for (const FailureCase& c : cases) {
        Events e;
        listen(*Socket, e);
        // Declared outside the branches so that the server lives until the error has arrived.
        std::unique_ptr<ScriptedSmtpServer> peerServer;
        if (std::string(c.name) == "refused") {
            Socket->Connect(QStringLiteral("127.0.0.1"), FreePort());
        } else if (std::string(c.name) == "unknown host") {
            // Names under .invalid are reserved and never resolve, so the lookup fails on any
            // network.
            Socket->Connect(QStringLiteral("no-such-host.invalid"), 25);
        } else {
            peerServer = std::make_unique<ScriptedSmtpServer>();
            peerServer->OnCommand = [](const QByteArray&) {
                return ScriptedSmtpServer::Turn{ScriptedSmtpServer::Action::Reset, {}};
            };
            Socket->Connect(QStringLiteral("127.0.0.1"), peerServer->Port());
            // The greeting has to arrive first: it proves that the connection stands, so the reset
            // that answers HELO hits an open session and not an attempt to connect.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !e.received.isEmpty(); }, 5000));
            Socket->SendData("HELO me\r\n");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return e.errorNumber != 0; }, 10000)) << c.name;
        EXPECT_EQ(e.errorNumber, c.number) << c.name;
        EXPECT_TRUE(e.errorText.startsWith(QLatin1String(c.words))) << e.errorText.toStdString();
        EXPECT_EQ(Socket->State(), IWinsock::sckError) << c.name;
        // A failed socket stays in sckError, so it is closed here to let the next case connect.
        Socket->Close();
        EXPECT_EQ(Socket->State(), IWinsock::sckClosed);
    }
}

TEST_F(WinsockTest, RegistersItsOwnPathAndUnregisters)
{
    const QString path = QStringLiteral(TAVISENT_BIN_DIR "/mswinsck.ocx");
    QLibrary lib(path);
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto reg = reinterpret_cast<DllEntryFn>(lib.resolve("DllRegisterServer"));
    auto unreg = reinterpret_cast<DllEntryFn>(lib.resolve("DllUnregisterServer"));
    // resolve() returns null for a missing function, so both are checked before either is called
    // and no registration is left behind for want of the second.
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);
    EXPECT_EQ(reg(), 0);
    EXPECT_EQ(ComponentRecords::RegisteredPath("MSWinsockLib.Winsock"), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(unreg(), 0);
    EXPECT_TRUE(ComponentRecords::RegisteredPath("MSWinsockLib.Winsock").isEmpty());
}
