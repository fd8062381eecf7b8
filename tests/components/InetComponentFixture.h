#pragma once

#include "platform/core/CreateObject.h"
#include "platform/interfaces/IInet.h"
#include "tests/common/Peers.h"
#include "tests/common/Sandbox.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

// The transfer control msinet.ocx, loaded from the build, against real servers on loopback. The
// proxy variables of the environment the tests run in are cleared for each test.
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
                infoAtEnd = inet->ResponseInfo();
            }
        };
    }
    void TearDown() override
    {
        inet.reset();
        SetComponentFolder({});
    }

    bool startPeer(const char* mode, const QStringList& more = {})
    {
        if (!web.Start(SystemPython(),
                       QStringList{PeersFolder() + "/http_peer.py", QString::fromLatin1(mode)} + more,
                       "PORT "))
            return false;
        base = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(web.ReadyValue()));
        return true;
    }
    bool ended() const
    {
        return !states.empty() &&
               (states.back() == IInet::icError || states.back() == IInet::icResponseCompleted);
    }
    // Runs one request to its end and returns its final state; elapsedMs is how long it took.
    int16_t run(const QString& url, int timeoutMs = 10000)
    {
        states.clear();
        inet->SetURL(url);
        QElapsedTimer t;
        t.start();
        inet->Execute(QString(), QStringLiteral("GET"));
        EXPECT_TRUE(inet->StillExecuting());
        EXPECT_TRUE(states.empty()) << "no state is reported from inside Execute";
        EXPECT_TRUE(QTest::qWaitFor([this] { return ended(); }, timeoutMs)) << url.toStdString();
        elapsedMs = t.elapsed();
        return states.empty() ? int16_t(-1) : states.back();
    }
    static int freePortThatRefuses()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    ProxyEnvironment proxyEnvironment;
    Sandbox sb;
    std::unique_ptr<IInet> inet;
    std::vector<int16_t> states;
    bool stillExecutingAtEnd = true;
    int32_t codeAtEnd = -1;
    QString infoAtEnd;
    qint64 elapsedMs = 0;
    Peer web;
    QString base;
};

// A server scripted in the test: it takes one connection, keeps what it is sent and, once a request
// (or a CONNECT) is in, answers with `reply`, closing the connection afterwards when asked to.
class ScriptedServer
{
public:
    bool Listen(const QHostAddress& address)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                m_request += s->readAll();
                if (!m_answered && m_request.contains("\r\n\r\n")) {
                    m_answered = true;
                    s->write(reply);
                    if (closeAfter)
                        s->disconnectFromHost();
                }
            });
        });
        return m_server.listen(address, 0);
    }
    quint16 Port() const { return m_server.serverPort(); }
    QByteArray Request() const { return m_request; }
    QByteArray FirstLine() const { return m_request.left(m_request.indexOf("\r\n")); }

    QByteArray reply = "HTTP/1.1 204 No Content\r\n\r\n";
    bool closeAfter = false;

private:
    QTcpServer m_server;
    QByteArray m_request;
    bool m_answered = false;
};
