#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// An SMTP peer on loopback that does what real servers won't: replies in pieces, several replies at
// once, silence, a dropped or reset connection. It answers in lock step and notes every command that
// arrives while it is still sending a reply (a client running ahead of the server).
class ScriptedSmtpServer : public QObject
{
public:
    enum class Action { Reply, Silent, Close, Reset };
    struct Turn {
        Action action = Action::Reply;
        QList<QByteArray> pieces; // sent one after another, kPieceGapMs apart
    };
    static constexpr int kPieceGapMs = 60;

    explicit ScriptedSmtpServer(quint16 port = 0);
    quint16 Port() const { return m_server.serverPort(); }

    // What the server does when a client connects, and on each command line (CRLF removed; the end
    // of the message data arrives as the line ".").
    Turn Greeting{Action::Reply, {"220 scripted.test ESMTP\r\n"}};
    std::function<Turn(const QByteArray& line)> OnCommand;
    static Turn StandardTurn(const QByteArray& line);

    // Once this many bytes of message data have come, the server hangs up (-1: never).
    qsizetype CloseAfterDataBytes = -1;

    QList<QByteArray> Commands; // command lines in the order they came, the data end as "."
    QByteArray Data;            // the message data as sent, through the final CRLF "." CRLF
    QStringList Early;          // commands that came while a reply was still under way
    int Connections = 0;
    bool DataComplete = false;
    bool ConnectionEnded = false; // either side closed the connection

private:
    void onConnection();
    void onReadyRead();
    void play(const Turn& turn);
    void sendPiece(QList<QByteArray> rest);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    bool m_inData = false;
    bool m_replying = false;
};
