// The side of the transfer control that reads what an answer holds beyond its status: the body when
// one is asked for, the header fields and the certificates the server presented.

#include "components/msinet/Inet.h"

#include "components/msinet/HttpHead.h"

#include <QAbstractSocket>
#include <QMetaObject>
#ifndef QT_NO_SSL
#include <QSslCertificate>
#include <QSslSocket>
#endif

namespace
{

// What the socket may read ahead of us, and one read takes at most, while a body comes: more than for
// the headers, since all of it is wanted.
constexpr qint64 kBodyReadBytes = 256 * 1024;

} // namespace

// The final answer's headers are in (they end at `headEnd` of what was read): the body follows on the
// same connection. False when this answer has none to read, so it completes at once as without a body.
bool Inet::startBody(int status, const QString& info, qsizetype headEnd)
{
    const bool bodyless = m_operation == QStringLiteral("HEAD") || status == 204 || status == 304;
    m_body = std::make_unique<BodyReader>(QByteArrayView(m_finalHead), bodyless, m_bodyLimit);
    if (m_body->State() == BodyReader::Status::Done)
        return false;
    m_finalInfo = info;
    m_phase = Phase::Body;
    m_socket->setReadBufferSize(kBodyReadBytes);
    m_bodyFirst = m_head.mid(headEnd);
    m_head.clear();
    readBody();
    return true;
}

void Inet::readBody()
{
    if (m_done || m_socket == nullptr || !m_body)
        return;
    BodyReader::Status status = m_body->Feed(m_bodyFirst);
    m_bodyFirst.clear();
    while (status == BodyReader::Status::NeedMore && m_socket->bytesAvailable() > 0)
        status = m_body->Feed(m_socket->read(kBodyReadBytes));
    if (status != BodyReader::Status::NeedMore) {
        bodyEnded(status);
        return;
    }
    // The owner hears that bytes wait, once until it has been told.
    if (m_body->Waiting() > 0 && !m_bodyReportQueued) {
        m_bodyReportQueued = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_bodyReportQueued = false;
                if (StateChanged && !m_done)
                    StateChanged(icResponseReceived);
            },
            Qt::QueuedConnection);
    }
}

void Inet::bodyEnded(BodyReader::Status status)
{
    // The server answered; what its page holds cannot be judged, and the owner is told why.
    if (status == BodyReader::Status::Broken)
        m_answerProblem = m_body->Why();
    finish(icResponseCompleted, 0, m_finalInfo);
}

QByteArray Inet::GetChunk(qint64 size)
{
    return m_body ? m_body->Take(size) : QByteArray();
}

bool Inet::BodyCut() const
{
    return m_body && m_body->State() == BodyReader::Status::Cut;
}

QString Inet::GetHeader(const QString& name) const
{
    if (name.isEmpty())
        return QString::fromLatin1(m_finalHead);
    return QString::fromLatin1(HttpHead::Field(m_finalHead, name.toLatin1()));
}

// The certificates' ends are kept as the handshake reaches them: once verified, or when the
// verification fails over them, so an expired certificate still tells when it ended.
void Inet::watchCertificates(QAbstractSocket* socket)
{
#ifndef QT_NO_SSL
    auto* ssl = qobject_cast<QSslSocket*>(socket);
    if (ssl == nullptr)
        return;
    const auto keep = [this, ssl] {
        QList<QDateTime> ends;
        for (const QSslCertificate& c : ssl->peerCertificateChain())
            ends.append(c.expiryDate().toUTC());
        if (ends.isEmpty() && !ssl->peerCertificate().isNull())
            ends.append(ssl->peerCertificate().expiryDate().toUTC());
        if (!ends.isEmpty())
            m_certificateEnds = ends;
    };
    QObject::connect(ssl, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), &m_context, keep);
    QObject::connect(ssl, &QSslSocket::encrypted, &m_context, keep);
#else
    (void)socket;
#endif
}
