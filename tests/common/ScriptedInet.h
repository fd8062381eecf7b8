#pragma once

#include "platform/interfaces/IInet.h"
#include "platform/interfaces/PlatformError.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <deque>
#include <stdexcept>

// The transfer control as a test scripts it: requests are recorded, outcomes are reported by hand.
class ScriptedInet final : public IInet
{
public:
    QString URL() const override { return m_url; }
    void SetURL(const QString& url) override { m_url = url; }
    bool StillExecuting() const override { return executing; }
    int32_t ResponseCode() const override { return code; }
    QString ResponseInfo() const override { return info; }
    int32_t RequestTimeout() const override { return 60; }
    void SetRequestTimeout(int32_t) override {}
    void Execute(const QString& url, const QString& operation) override
    {
        if (!url.isEmpty())
            m_url = url;
        operations << operation;
        if (!brokenBelow.isEmpty())
            throw std::runtime_error(brokenBelow.toStdString());
        if (!failures.empty()) {
            const PlatformError e = failures.front();
            failures.pop_front();
            throw e;
        }
        executing = true;
        requested << m_url;
    }
    // Reports the request's outcome as the real control does: StillExecuting ends with it. The real
    // control reports from the event loop, so what the report left queued there (the alert's local
    // message) runs before the test goes on, as it would before the next event.
    void Report(int16_t state, int32_t responseCode = 0,
                const QString& responseInfo = QStringLiteral("200 OK"))
    {
        if (state == icResponseCompleted || state == icError) {
            executing = false;
            code = responseCode;
            info = state == icResponseCompleted ? responseInfo : errorInfo;
        }
        if (StateChanged)
            StateChanged(state);
        QCoreApplication::sendPostedEvents();
    }

    // The answer's body, header fields (by lower-case name) and certificates, as a test sets them.
    qint64 BodyLimit() const override { return bodyLimit; }
    void SetBodyLimit(qint64 bytes) override { bodyLimit = bytes; }
    QByteArray GetChunk(qint64 size) override
    {
        const QByteArray chunk = body.left(size);
        body.remove(0, chunk.size());
        return chunk;
    }
    bool BodyCut() const override { return bodyCut; }
    QString GetHeader(const QString& name) const override { return headers.value(name.toLower()); }
    QList<QDateTime> CertificateEnds() const override { return certificateEnds; }
    qint64 bodyLimit = 0;
    QByteArray body;
    bool bodyCut = false;
    QMap<QString, QString> headers;
    QList<QDateTime> certificateEnds;

    QStringList requested;
    QStringList operations;
    std::deque<PlatformError> failures;
    // Not empty: every request fails below the control, with these words and no number.
    QString brokenBelow;
    bool executing = false;
    int32_t code = 0;
    QString info;
    // The description an error reports with, as the real control words it; empty unless a test sets it.
    QString errorInfo;

private:
    QString m_url;
};
