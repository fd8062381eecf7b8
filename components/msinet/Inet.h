#pragma once

#include "components/msinet/BodyReader.h"
#include "components/msinet/NameLookup.h"
#include "components/msinet/ProxyChoice.h"
#include "platform/interfaces/IInet.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <memory>

class QAbstractSocket;

// The transfer control on a socket of the caller's own thread: resolving, connecting and the HTTP
// exchange all run on its event loop, with no hand-over to another thread. A response counts once
// its status line and headers are in; the connection is then closed and the body never read, so a
// large or endless body costs nothing. Redirects are answers unless a redirect limit is set; then they
// are followed as a browser follows them, within the same RequestTimeout.
//
// Two limits hold every request. The connection must stand within 20 s over all the server's
// addresses together (through a proxy: the proxy's addresses and its CONNECT answer), else the
// request ends as a refused one, 12029: a machine that is switched off or a firewall that drops the
// attempts is an outage. And from Execute to the final headers the request gets RequestTimeout
// seconds in all, however slowly the bytes come (12002); interim 1xx answers count against the
// same 64 KiB of headers as the final one.
//
// The proxy is the desktop's (ChooseProxy); plain requests go to it in absolute form, TLS through a
// CONNECT tunnel with the certificate checked against the site's name.
class Inet final : public IInet
{
public:
    Inet();
    ~Inet() override;

    QString URL() const override { return m_url; }
    void SetURL(const QString& url) override { m_url = url; }
    bool StillExecuting() const override { return m_executing; }
    int32_t ResponseCode() const override { return m_responseCode; }
    QString ResponseInfo() const override { return m_responseInfo; }
    int32_t RequestTimeout() const override { return m_timeoutSeconds; }
    void SetRequestTimeout(int32_t seconds) override { m_timeoutSeconds = seconds < 0 ? 0 : seconds; }
    void Execute(const QString& url, const QString& operation) override;
    qint64 BodyLimit() const override { return m_bodyLimit; }
    void SetBodyLimit(qint64 bytes) override { m_bodyLimit = bytes < 0 ? 0 : bytes; }
    QByteArray GetChunk(qint64 size) override;
    bool BodyCut() const override;
    QString GetHeader(const QString& name) const override;
    QList<QDateTime> CertificateEnds() const override { return m_certificateEnds; }
    int RedirectLimit() const override { return m_redirectLimit; }
    void SetRedirectLimit(int redirects) override { m_redirectLimit = redirects < 0 ? 0 : redirects; }
    QString FinalURL() const override { return m_redirects == 0 ? m_url : m_finalUrl.toString(); }
    QString AnswerProblem() const override { return m_answerProblem; }
    void Execute(const QString& url, const QString& operation, const QByteArray& data,
                 const QString& requestHeaders) override;

private:
    // Both forms of Execute; `extended`: the caller's form with a body and headers.
    void execute(const QString& url, const QString& operation, const QByteArray& data,
                 const QString& requestHeaders, bool extended);

    // Where the request stands; the failures a limit means depend on it.
    enum class Phase { Resolving, Connecting, Tunnel, Handshake, Requesting, Body };

    void request(const QUrl& target);
    bool followRedirect(QByteArrayView head, int status);
    void advanceTo(int16_t state);
    void onResolved(const NameLookup::Result& result);
    void connectNext();
    void onTcpConnected();
    void onTunnelAnswer(QByteArrayView head, int status, const QString& info);
    void onSessionReady();
    void onBytesWritten();
    void startAnswer();
    void onReadyRead();
    bool takeHeads();
    void onSocketError(int socketError);
    void onDisconnected();
    void onConnectLimit();
    void onDeadline();
    // The body, when one is asked for (InetBody.cpp).
    bool startBody(int status, const QString& info, qsizetype headEnd);
    void readBody();
    void bodyEnded(BodyReader::Status status);
    void watchCertificates(QAbstractSocket* socket);
    void finish(int16_t state, int32_t code, const QString& info);
    void dropSocket();
    int32_t errorCodeOf(int socketError) const;
    // "the proxy 127.0.0.1:3128" or "127.0.0.1 port 80": what a message names as the far end.
    QString peerText(const QHostAddress& address) const;
    QString throughProxy() const;

    // Receiver of the socket's signals and of the queued state reports; going away with the object
    // takes every pending report with it.
    QObject m_context;
    QAbstractSocket* m_socket = nullptr;
    QTimer m_deadline;
    QTimer m_connectLimit;
    QElapsedTimer m_connectClock;
    QString m_url;
    int32_t m_timeoutSeconds = 60;
    bool m_executing = false;
    bool m_done = false;
    int16_t m_lastState = icNone;
    std::shared_ptr<void> m_lookup;           // dropping it forgets the lookup's answer
    std::shared_ptr<void> m_trustPreparation; // the trust store being read on a worker

    // The request under way.
    Phase m_phase = Phase::Resolving;
    bool m_secure = false;
    QString m_host;
    quint16 m_port = 0;
    ProxyChoice m_proxy;
    ProxyMemo m_proxyMemo; // the proxy is looked up again only when the address or a variable changes
    QByteArray m_request;
    QByteArray m_tunnelRequest;
    QList<QHostAddress> m_addresses;
    int m_nextAddress = 0;
    QHostAddress m_address;
    int32_t m_sslCode = 0;

    // The answer's header sections as they come: all bytes from m_headStart on belong to the
    // section being read; m_headBudget is what is left of the 64 KiB once interim answers are taken.
    QByteArray m_head;
    qsizetype m_headStart = 0;
    qsizetype m_searchFrom = 0;
    qsizetype m_headBudget = 0;

    int32_t m_responseCode = 0;
    QString m_responseInfo;

    // The body and what else the answer told, kept until the next Execute.
    qint64 m_bodyLimit = 0;
    QString m_operation;
    QByteArray m_finalHead;
    QString m_finalInfo;
    QByteArray m_bodyFirst; // what came with the headers
    std::unique_ptr<BodyReader> m_body;
    bool m_bodyReportQueued = false;
    QList<QDateTime> m_certificateEnds;

    // What each request of one Execute repeats, and where its redirects have led.
    bool m_extended = false;
    QByteArray m_extraHeaders;
    QByteArray m_data;
    bool m_withBody = false;
    int m_redirectLimit = 0;
    int m_redirects = 0;
    QUrl m_finalUrl;
    QString m_answerProblem;
};
