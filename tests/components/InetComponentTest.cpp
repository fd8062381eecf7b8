#include "tests/components/InetComponentFixture.h"

#include <QLibrary>
#include <QProcess>

TEST_F(InetComponent, AnyAnswerIsACompletedResponseReportedInOrder)
{
    ASSERT_TRUE(startPeer("ok")) << web.Diagnostics().toStdString();
    for (const char* path : {"/", "/missing", "/error", "/redirect"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(run(base + QString::fromLatin1(path)), IInet::icResponseCompleted);
        EXPECT_EQ(states, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 12}));
        // Sampled inside the StateChanged handler, so the control has to count as idle before it
        // reports the final state, not after.
        EXPECT_FALSE(stillExecutingAtEnd);
        // The response code carries transfer failures, not the HTTP status, so it is 0 for each of
        // these paths.
        EXPECT_EQ(codeAtEnd, 0);
    }
    // The redirect was an answer of its own, not followed.
    EXPECT_TRUE(web.WaitFor("REQUEST /redirect\n", 2000));
    // The one request for "/" is the loop's first pass; a redirect followed back to "/" would make
    // it two.
    EXPECT_EQ(web.Output().count("REQUEST /\n"), 1);
}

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
        // The failure is recorded without leaving the test, so a machine that lacks one of the
        // address families still runs the other row.
        if (!server.Listen(row.listen)) {
            ADD_FAILURE_AT(__FILE__, __LINE__) << "cannot listen on " << row.host;
            continue;
        }
        // The Host field must repeat this text whole, with the port and, for IPv6, the brackets,
        // as in "[::1]:8080".
        const QString authority = QStringLiteral("%1:%2").arg(QLatin1String(row.host)).arg(server.Port());
        EXPECT_EQ(run(QStringLiteral("http://%1/page?q=1#part").arg(authority)), IInet::icResponseCompleted);
        EXPECT_EQ(states, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 12}));
        const QByteArray request = server.Request();
        // The query goes to the server, but the fragment "#part" stays with the client.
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
    // Each filler line is 10 + 1000 + 2 = 1012 bytes, so 300 of them make 303,600 bytes of headers
    // with no blank line to end them.
    const QByteArray endlessHeaders =
        "HTTP/1.1 200 OK\r\n" + QByteArray("X-Filler: " + QByteArray(1000, 'x') + "\r\n").repeated(300);
    // The second reply does contain a blank line, so the missing status line alone makes it
    // invalid. The third is cut short by the close, which is the only thing that tells the client
    // no more will come.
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
        // Longer than the 10 s run() waits, so the request's own time limit cannot be what ends
        // these runs.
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
    // The number can still be read after the handler has returned, not just during the final
    // state.
    EXPECT_EQ(inet->ResponseCode(), IInet::ErrorCannotConnect);
    EXPECT_FALSE(inet->ResponseInfo().isEmpty());

    // The top-level domain "invalid" is reserved and never resolves, so this fails at the name
    // lookup on any network.
    EXPECT_EQ(run(QStringLiteral("http://no-such-host.tavisent.invalid/")), IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorNameNotResolved);
    EXPECT_FALSE(stillExecutingAtEnd);
}

TEST_F(InetComponent, AServerThatClosesWithoutAnAnswerIsAnInvalidResponse)
{
    ASSERT_TRUE(startPeer("close"));
    EXPECT_EQ(run(base + "/"), IInet::icError);
    // Depending on timing, the close can reach the client as an orderly end or as a reset, so
    // either number is accepted.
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
    // A lower bound just under the 1 s limit leaves room for timer rounding and still rules out an
    // immediate failure.
    EXPECT_GE(t.elapsed(), 900);
    // The request had gone out; the server just never answered.
    EXPECT_TRUE(web.Output().contains("REQUEST /"));
}

TEST_F(InetComponent, AnEndlessBodyIsNotRead)
{
    ASSERT_TRUE(startPeer("endless"));
    const long before = ResidentKiB();
    // Five runs on one control let a leak add up; together they may grow the process by less than
    // 20 MiB.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(run(base + "/"), IInet::icResponseCompleted);
    // The connection is closed as soon as the headers are in, and nothing piles up.
    EXPECT_TRUE(web.WaitFor("CLOSED", 3000)) << web.Diagnostics().toStdString();
    // Gives the event loop time to take in data that might still be arriving after the last run.
    QTest::qWait(500);
    EXPECT_LT(ResidentKiB() - before, 20 * 1024);
}

TEST_F(InetComponent, MalformedAddressesAreRefusedAtOnce)
{
    // In order: nothing at all, no host, a space in the host, a scheme other than HTTP, and an
    // IPv6 bracket left open.
    for (const char* url : {"", "http://", "http://exa mple.com/", "ftp://example.org/", "http://[::1/"}) {
        SCOPED_TRACE(url);
        inet->SetURL(QString::fromLatin1(url));
        try {
            inet->Execute(QString(), QStringLiteral("GET"));
            ADD_FAILURE() << "accepted";
        } catch (const PlatformError& e) {
            // The refusal is an exception out of Execute. No request begins, so the handler must
            // not be told of it as well.
            EXPECT_EQ(e.Number(), IInet::icBadUrl);
        }
        EXPECT_FALSE(inet->StillExecuting());
        // States are reported from the event loop, so it has to turn before an empty list proves
        // anything.
        QTest::qWait(20);
        EXPECT_TRUE(states.empty());
    }
}

// The owner may wait in an event loop of its own, or let the control go, while it handles a state:
// what follows still comes in order and once, or not at all.
TEST_F(InetComponent, AHandlerThatWaitsOrLetsGoKeepsTheReportsInOrder)
{
    ASSERT_TRUE(startPeer("ok")) << web.Diagnostics().toStdString();
    for (int16_t at : {IInet::icHostResolvingHost, IInet::icConnected, IInet::icResponseReceived}) {
        SCOPED_TRACE(at);
        std::vector<int16_t> seen;
        inet->StateChanged = [&](int16_t s) {
            seen.push_back(s);
            if (s == at)
                QTest::qWait(100); // a box waiting for its OK, say
        };
        inet->SetURL(base + "/");
        inet->Execute(QString(), QStringLiteral("GET"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty() && seen.back() == 12; }, 10000));
        QTest::qWait(50);
        EXPECT_EQ(seen, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 12}));
    }
    for (int16_t at : {IInet::icHostResolvingHost, IInet::icConnected, IInet::icRequestSent}) {
        SCOPED_TRACE(at);
        inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
        std::vector<int16_t> seen;
        inet->StateChanged = [&seen, at, this](int16_t s) {
            seen.push_back(s);
            if (s == at)
                inet.reset(); // nothing of the control is touched after this
        };
        inet->SetURL(base + "/");
        inet->Execute(QString(), QStringLiteral("GET"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return inet == nullptr; }, 10000));
        QTest::qWait(100);
        EXPECT_EQ(seen.back(), at) << "nothing is reported once the control is gone";
    }
}

TEST_F(InetComponent, OneRequestAtATime)
{
    // A peer that never answers keeps the first request running while the second is tried.
    ASSERT_TRUE(startPeer("hang"));
    inet->SetURL(base + "/");
    inet->Execute(QString(), QStringLiteral("GET"));
    try {
        inet->Execute(QString(), QStringLiteral("GET"));
        ADD_FAILURE() << "a second request was accepted";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Number(), IInet::icExecuting);
    }
    // The refused call must leave the first request running; TearDown then destroys the control in
    // the middle of it.
    EXPECT_TRUE(inet->StillExecuting());
}

TEST_F(InetComponent, RegistersAndUnregistersItself)
{
    // Loaded directly rather than through CreateObjectAs, because the test needs the library's
    // exported registration functions.
    QLibrary lib(QStringLiteral(TAVISENT_BIN_DIR "/msinet.ocx"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto reg = reinterpret_cast<int (*)()>(lib.resolve("DllRegisterServer"));
    auto unreg = reinterpret_cast<int (*)()>(lib.resolve("DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    EXPECT_EQ(reg(), 0);
    // The record is looked for in the sandbox's configuration folder, and it must name both the
    // component and its library file.
    const QByteArray records = Sandbox::ReadAll(sb.ConfigFolder() + "/Components.ini");
    EXPECT_TRUE(records.contains("InetCtlsObjects.Inet")) << records.constData();
    EXPECT_TRUE(records.contains("msinet.ocx"));
    EXPECT_EQ(unreg(), 0);
    EXPECT_FALSE(Sandbox::ReadAll(sb.ConfigFolder() + "/Components.ini").contains("InetCtlsObjects.Inet"));
}

TEST_F(InetComponent, AnUntrustedCertificateIsACertificateAuthorityError)
{
    const QString cert = sb.Root() + "/cert.pem", key = sb.Root() + "/key.pem";
    // The certificate is in date and names the very address used, so its unknown issuer is the one
    // thing left to object to.
    const int made =
        QProcess::execute(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                           "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (made != 0)
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    ASSERT_TRUE(web.Start(SystemPython(), {PeersFolder() + "/http_peer.py", "tls", "0", cert, key}, "PORT "))
        << web.Diagnostics().toStdString();
    EXPECT_EQ(run(QStringLiteral("https://127.0.0.1:%1/").arg(QString::fromLatin1(web.ReadyValue()))),
              IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorInvalidCa);
}

TEST_F(InetComponent, AnAddressIsTakenAsABrowserTakesIt)
{
    struct Row {
        const char* typed; // after "http://127.0.0.1:PORT"
        const char* requestLine;
    };
    const std::vector<Row> rows = {
        {"/my page.html", "GET /my%20page.html HTTP/1.1"},
        {"/search?q=two words", "GET /search?q=two%20words HTTP/1.1"},
        {"/a\"quote\"", "GET /a%22quote%22 HTTP/1.1"},
        // A pasted line break is dropped, as a browser drops it: nothing is added to the request.
        {"/line\r\nX-Injected: 1", "GET /lineX-Injected:%201 HTTP/1.1"},
        {"/tab\there", "GET /tabhere HTTP/1.1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        ScriptedServer server;
        ASSERT_TRUE(server.Listen(QHostAddress::LocalHost));
        EXPECT_EQ(
            run(QStringLiteral("http://127.0.0.1:%1").arg(server.Port()) + QString::fromLatin1(row.typed)),
            IInet::icResponseCompleted)
            << infoAtEnd.toStdString();
        EXPECT_EQ(server.FirstLine(), QByteArray(row.requestLine));
        // The typed text does survive inside the path, as "/lineX-Injected:%201"; only a line
        // break in front of it would turn it into a header field.
        EXPECT_FALSE(server.Request().contains("\nX-Injected"));
    }
}

// The request's time limit counts from Execute, not from the last byte: a server that keeps sending
// without ever finishing its headers is cut off all the same, and the next request runs.
TEST_F(InetComponent, AnAnswerThatNeverEndsIsCutOffAtTheDeadline)
{
    for (const char* mode : {"trickle", "interim"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(startPeer(mode)) << web.Diagnostics().toStdString();
        inet->SetRequestTimeout(3);
        EXPECT_EQ(run(base + "/", 10000), IInet::icError);
        EXPECT_EQ(codeAtEnd, IInet::ErrorTimeout) << infoAtEnd.toStdString();
        // The limit is 3 s, less 100 ms for timer rounding. Ending much earlier would mean that
        // something other than the deadline stopped the request.
        EXPECT_GE(elapsedMs, 2900);
        EXPECT_FALSE(stillExecutingAtEnd);
        // Bytes were coming all along.
        ASSERT_TRUE(web.WaitFor("CLOSED ", 5000)) << web.Diagnostics().toStdString();
        // Skips the 7 characters of "CLOSED " and reads the number up to the line's end: "CLOSED
        // 12\n" gives 12.
        const QByteArray closed = web.Output().mid(web.Output().indexOf("CLOSED ") + 7);
        EXPECT_GT(closed.left(closed.indexOf('\n')).toInt(), 2);

        // The same control, its 3 s limit still set, must complete a request to a fresh peer, so
        // nothing of the expired one may linger.
        Peer next;
        ASSERT_TRUE(next.Start(SystemPython(), {PeersFolder() + "/http_peer.py", "ok"}, "PORT "));
        EXPECT_EQ(run(QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(next.ReadyValue()))),
                  IInet::icResponseCompleted);
    }
}

TEST_F(InetComponent, InterimAnswersShareTheHeaderBudgetOfTheFinalOne)
{
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray final = "HTTP/1.1 204 No Content\r\n\r\n";
    struct Row {
        const char* name;
        QByteArray reply;
        int16_t state;
        int32_t code;
    };
    // One interim answer is 25 bytes and the budget 65,536. 2000 of them make 50,000 and pass with
    // the 27-byte final answer; 2700 make 67,500 and fail. In the last row 50,000 and a final
    // header section of 20,031 bytes each fit alone, but their sum of 70,031 does not, which shows
    // that the count does not start again at the final answer.
    const std::vector<Row> rows = {
        {"one interim answer in the same packet as the final one", interim + final,
         IInet::icResponseCompleted, 0},
        {"early hints with fields of their own",
         "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n" + final,
         IInet::icResponseCompleted, 0},
        {"interim answers within 64 KiB", interim.repeated(2000) + final, IInet::icResponseCompleted, 0},
        {"interim answers beyond 64 KiB", interim.repeated(2700) + final, IInet::icError,
         IInet::ErrorInvalidServerResponse},
        {"interim answers and a final one over 64 KiB together",
         interim.repeated(2000) + "HTTP/1.1 200 OK\r\nX-Filler: " + QByteArray(20000, 'x') + "\r\n\r\n",
         IInet::icError, IInet::ErrorInvalidServerResponse},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedServer server;
        server.reply = row.reply;
        ASSERT_TRUE(server.Listen(QHostAddress::LocalHost));
        EXPECT_EQ(run(QStringLiteral("http://127.0.0.1:%1/").arg(server.Port())), row.state);
        EXPECT_EQ(codeAtEnd, row.code) << infoAtEnd.toStdString();
        if (row.state == IInet::icResponseCompleted) {
            // The status text must come from the final answer, not from the 100 or 103 before it.
            EXPECT_EQ(infoAtEnd, QStringLiteral("204 No Content"));
        }
    }
}

TEST_F(InetComponent, AFloodOfInterimAnswersEndsAtTheHeaderBudget)
{
    ASSERT_TRUE(startPeer("flood")) << web.Diagnostics().toStdString();
    // The time limit is left at its 60 s default and run() waits only 10 s, so the header budget
    // has to end this request, not the clock.
    EXPECT_EQ(run(base + "/", 10000), IInet::icError);
    EXPECT_EQ(codeAtEnd, IInet::ErrorInvalidServerResponse) << infoAtEnd.toStdString();
    // The peer's own report shows that the control really dropped the connection instead of just
    // ignoring what still came.
    EXPECT_TRUE(web.WaitFor("CLOSED ", 5000)) << web.Diagnostics().toStdString();
}
