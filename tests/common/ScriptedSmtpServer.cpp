/*
 * Plays one client's SMTP dialogue from the event loop: bytes collect in m_buffer, are cut into
 * command lines or message data, and each one asks OnCommand for a turn that play() carries out.
 * m_inData decides how the buffer is read, and m_replying spans a reply sent in pieces. Accepting,
 * reading and the gaps between pieces all need the event loop of the object's thread to run.
 */
#include "tests/common/ScriptedSmtpServer.h"

#include <QTimer>
#include <sys/socket.h>

ScriptedSmtpServer::ScriptedSmtpServer(quint16 port)
{
    OnCommand = &ScriptedSmtpServer::StandardTurn;
    m_server.listen(QHostAddress::LocalHost, port);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSmtpServer::onConnection);
}

ScriptedSmtpServer::Turn ScriptedSmtpServer::StandardTurn(const QByteArray& line)
{
    const QByteArray verb = line.left(4).toUpper();
    if (verb == "DATA")
        return {Action::Reply, {"354 End data with <CR><LF>.<CR><LF>\r\n"}};
    if (verb == "QUIT")
        return {Action::Reply, {"221 Bye\r\n"}};
    if (line == ".")
        return {Action::Reply, {"250 Queued\r\n"}};
    return {Action::Reply, {"250 OK\r\n"}};
}

void ScriptedSmtpServer::onConnection()
{
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        ++Connections;
        // Nothing here deletes the first client's socket, even after it disconnects, so a later
        // connection is counted and then dropped without a greeting.
        if (m_client) {
            s->deleteLater();
            continue;
        }
        m_client = s;
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(s, &QTcpSocket::readyRead, this, &ScriptedSmtpServer::onReadyRead);
        connect(s, &QTcpSocket::disconnected, this, [this] { ConnectionEnded = true; });
        play(Greeting);
    }
}

void ScriptedSmtpServer::onReadyRead()
{
    if (!m_client)
        return;
    m_buffer += m_client->readAll();
    for (;;) {
        if (m_inData) {
            // For a first message Data is still empty and the buffer alone counts: with a limit of
            // 1000, reads of 600 and 400 bytes end the connection at the second.
            if (CloseAfterDataBytes >= 0 && Data.size() + m_buffer.size() >= CloseAfterDataBytes) {
                Data += m_buffer;
                m_buffer.clear();
                m_client->abort();
                return;
            }
            // The data stays in the buffer until its end is in, so an end mark split across two
            // reads is still found. For "Hi\r\n.\r\n" end is 2 and 7 bytes move to Data.
            const qsizetype end = m_buffer.indexOf("\r\n.\r\n");
            if (end < 0)
                return;
            Data += m_buffer.left(end + 5);
            m_buffer.remove(0, end + 5);
            m_inData = false;
            DataComplete = true;
            Commands << ".";
            play(OnCommand("."));
            continue;
        }
        const qsizetype eol = m_buffer.indexOf("\r\n");
        if (eol < 0)
            return;
        const QByteArray line = m_buffer.left(eol);
        m_buffer.remove(0, eol + 2);
        Commands << line;
        if (m_replying)
            Early << QString::fromLatin1(line);
        const Turn turn = OnCommand(line);
        // Only a 354 reply switches to message data; after a refused DATA the next lines are still
        // commands.
        if (line.toUpper() == "DATA" && turn.action == Action::Reply && turn.pieces.join().startsWith("354"))
            m_inData = true;
        play(turn);
    }
}

void ScriptedSmtpServer::play(const Turn& turn)
{
    if (!m_client)
        return;
    switch (turn.action) {
    case Action::Silent:
        return;
    case Action::Close:
        m_client->disconnectFromHost();
        return;
    case Action::Reset: {
        // A zero linger time makes the close a reset.
        linger l{1, 0};
        ::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
        m_client->abort();
        return;
    }
    case Action::Reply:
        m_replying = true;
        sendPiece(turn.pieces);
        return;
    }
}

void ScriptedSmtpServer::sendPiece(QList<QByteArray> rest)
{
    if (!m_client)
        return;
    if (rest.isEmpty()) {
        m_replying = false;
        return;
    }
    m_client->write(rest.takeFirst());
    m_client->flush();
    if (rest.isEmpty()) {
        m_replying = false;
        return;
    }
    // The server is the timer's context object, so a piece still waiting is dropped when the
    // server is destroyed.
    QTimer::singleShot(kPieceGapMs, this, [this, rest] { sendPiece(rest); });
}
