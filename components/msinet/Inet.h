#pragma once

#include "IInet.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The transfer control on QNetworkAccessManager. A response counts once its status line and headers
// are in; the body is never read, so a large or endless body costs nothing. Redirects are answers,
// not followed.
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

private:
    void advanceTo(int16_t state);
    void progress();
    void onHeaders();
    void onFinished();
    void onIdleTimeout();
    void finish(int16_t state, int32_t code, const QString& info);
    void dropReply();
    int32_t errorCodeOf(int networkError) const;

    // Receiver of the reply's signals and of the queued state reports; going away with the object
    // takes every pending report with it.
    QObject m_context;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_idle;
    QString m_url;
    int32_t m_timeoutSeconds = 60;
    bool m_executing = false;
    bool m_done = false;
    // Set only when our own no-progress limit aborted the reply: Qt reports that abort as a
    // cancellation, and it must read as a time-out.
    bool m_timedOut = false;
    int16_t m_lastState = icNone;
    int32_t m_sslCode = 0;
    int32_t m_responseCode = 0;
    QString m_responseInfo;
};
