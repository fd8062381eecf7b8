#include "platform/interfaces/PlatformError.h"
#include "tests/common/Receiver.h"
#include "tests/components/InetComponentFixture.h"

// The caller's own body and headers, as the original control's Execute takes them.
TEST_F(InetComponent, APostCarriesTheCallersHeadersAndBodyAfterTheControlsOwn)
{
    Receiver receiver;
    ASSERT_TRUE(receiver.Listen());
    const QString url = QStringLiteral("http://127.0.0.1:%1/in?a=1").arg(receiver.Port());
    const QByteArray own =
        QStringLiteral("Host: 127.0.0.1:%1\r\nUser-Agent: Tavisent URL Control\r\nAccept: */*\r\n"
                       "Connection: close\r\n")
            .arg(receiver.Port())
            .toLatin1();
    struct Row {
        const char* operation;
        QByteArray body;
        const char* headers;
        QByteArray after; // what follows the control's own lines
    };
    const Row rows[] = {
        {"POST", "{\"a\":1}", "Content-Type: application/json\r\nX-Tab:\tend",
         "Content-Type: application/json\r\nX-Tab:\tend\r\nContent-Length: 7\r\n\r\n{\"a\":1}"},
        {"post", {}, "", "Content-Length: 0\r\n\r\n"},
        {"PUT", QByteArray("\0\x01\xff", 3), "\r\n\r\nX-A: 1\r\n",
         QByteArray("X-A: 1\r\nContent-Length: 3\r\n\r\n\0\x01\xff", 32)},
        {"GET", {}, "Authorization: Bearer abc", "Authorization: Bearer abc\r\n\r\n"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        states.clear();
        inet->Execute(url, QString::fromLatin1(row.operation), row.body, QString::fromLatin1(row.headers));
        ASSERT_TRUE(QTest::qWaitFor([this] { return ended(); }, 5000));
        EXPECT_EQ(states.back(), IInet::icResponseCompleted) << infoAtEnd.toStdString();
        ASSERT_TRUE(receiver.WaitForRequests(++n, 5000));
        const QByteArray method = QByteArray(row.operation).toUpper();
        EXPECT_EQ(receiver.Requests().back(), method + " /in?a=1 HTTP/1.1\r\n" + own + row.after);
    }
}

TEST_F(InetComponent, HeadersThatWouldSplitTheRequestAreRefusedBeforeAnythingIsSent)
{
    Receiver receiver;
    ASSERT_TRUE(receiver.Listen());
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(receiver.Port());
    struct Row {
        const char* operation;
        QByteArray body;
        QString headers;
    };
    const Row rows[] = {
        {"POST", "x", QStringLiteral("X-A: 1\nHost: elsewhere")},
        {"POST", "x", QStringLiteral("X-A: 1\rGET / HTTP/1.1")},
        {"POST", "x", QStringLiteral("Content-Length: 0")},
        {"POST", "x", QStringLiteral("host: other")},
        {"POST", "x", QStringLiteral("No colon here")},
        {"POST", "x", QStringLiteral("Bad Name: x")},
        {"POST", "x", QStringLiteral("X-Snow: \u2603")},
        {"GET", "a body", QString()},
        {"DELETE", "x", QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.headers.toStdString() + " " + row.operation);
        try {
            inet->Execute(url, QString::fromLatin1(row.operation), row.body, row.headers);
            ADD_FAILURE() << "accepted";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.Number(), 5) << e.what();
        }
        EXPECT_FALSE(inet->StillExecuting());
    }
    QTest::qWait(200);
    EXPECT_TRUE(receiver.Requests().isEmpty());
    EXPECT_TRUE(states.empty());
}

// The check's own form stays as it was: GET and HEAD only.
TEST_F(InetComponent, TheTwoArgumentFormStillRefusesPost)
{
    try {
        inet->Execute(QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("POST"));
        ADD_FAILURE() << "accepted";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Description(),
                  QStringLiteral("Invalid procedure call or argument: the operation \"POST\" is not "
                                 "supported (GET and HEAD are)"));
    }
}
