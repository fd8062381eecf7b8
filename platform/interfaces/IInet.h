#pragma once

#include "platform/interfaces/ComObject.h"
#include "platform/interfaces/PlatformError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

// InetCtlsObjects.Inet: one HTTP request at a time, its progress reported as the control's states.
class IInet : public ComObject
{
public:
    enum StateConstants : int16_t {
        icNone = 0,
        icHostResolvingHost = 1,
        icHostResolved = 2,
        icConnecting = 3,
        icConnected = 4,
        icRequesting = 5,
        icRequestSent = 6,
        icReceivingResponse = 7,
        icResponseReceived = 8,
        icDisconnecting = 9,
        icDisconnected = 10,
        icError = 11,
        icResponseCompleted = 12,
    };

    // The control's own error numbers, thrown as PlatformError by Execute.
    enum ErrorConstants : int32_t {
        icBadUrl = 35752,
        icExecuting = 35764,
    };

    // The Internet error numbers ResponseCode reports after state 11.
    enum InternetErrors : int32_t {
        ErrorTimeout = 12002,
        ErrorInternal = 12004,
        ErrorNameNotResolved = 12007,
        ErrorOperationCancelled = 12017,
        ErrorCannotConnect = 12029,
        ErrorConnectionAborted = 12030,
        ErrorConnectionReset = 12031,
        ErrorSecCertDateInvalid = 12037,
        ErrorSecCertCnInvalid = 12038,
        ErrorInvalidCa = 12045,
        ErrorInvalidServerResponse = 12152,
        ErrorSecureChannel = 12157,
    };

    virtual QString URL() const = 0;
    virtual void SetURL(const QString& url) = 0;
    // True from Execute until the request's final state (11 or 12) has been reported.
    virtual bool StillExecuting() const = 0;
    // The Internet error number of the last request that ended in state 11; 0 otherwise.
    virtual int32_t ResponseCode() const = 0;
    // The description that goes with ResponseCode.
    virtual QString ResponseInfo() const = 0;
    // Seconds from Execute to the final response headers before a request fails with 12002.
    virtual int32_t RequestTimeout() const = 0;
    virtual void SetRequestTimeout(int32_t seconds) = 0;

    // Starts the request and returns at once; its progress and outcome arrive through StateChanged.
    // An empty url means the URL property. Throws PlatformError icBadUrl for an address that cannot be
    // requested and icExecuting while a request is still running.
    virtual void Execute(const QString& url = {}, const QString& operation = QStringLiteral("GET")) = 0;

    // The answer's body, as the control's GetChunk gives it. With a limit above 0 the request goes on
    // past the headers and reads the body, its chunks joined and a gzip or deflate coding undone, up to
    // that many of the page's own bytes; RequestTimeout then holds until the body's end. While it comes,
    // state 8 (icResponseReceived) is reported again each time bytes wait to be taken; state 12 follows
    // at its end, or at the limit. 0, as the control comes, reads none and completes at the headers.
    virtual qint64 BodyLimit() const { return 0; }
    virtual void SetBodyLimit(qint64 bytes) { (void)bytes; }
    // Takes up to `size` bytes of the body that have come and were not taken yet; empty when none wait.
    virtual QByteArray GetChunk(qint64 size)
    {
        (void)size;
        return {};
    }
    // True when the body went on beyond the limit: what GetChunk gave is its beginning only.
    virtual bool BodyCut() const { return false; }
    // The value of the final answer's header field `name` (any case); an empty name gives the whole
    // header section, status line first. Empty before an answer.
    virtual QString GetHeader(const QString& name = {}) const
    {
        (void)name;
        return {};
    }
    // Redirects (301, 302, 303, 307, 308 with a Location) followed at most, as a browser follows them;
    // 0, as the control comes: a redirect is the answer. Beyond the limit the request completes at the
    // last redirect, and AnswerProblem says so.
    virtual int RedirectLimit() const { return 0; }
    virtual void SetRedirectLimit(int redirects) { (void)redirects; }
    // The address of the answer that ended the request: the URL, or where the redirects led.
    virtual QString FinalURL() const { return URL(); }
    // Why a completed answer cannot be judged as the page a browser would show, in a few words: its
    // body cannot be read ("the page is encoded as br, which Tavisent cannot read"), it ended early
    // ("the answer ended after 53 of 5,053 bytes"), or the redirects went on beyond the limit. Empty
    // when there is nothing to say.
    virtual QString AnswerProblem() const { return {}; }
    // When each certificate the https server presented ends (its notAfter, in UTC), the site's own
    // first; also after a handshake that failed over them. Empty for a plain request.
    virtual QList<QDateTime> CertificateEnds() const { return {}; }
    // The same with a body and headers of the caller's own, as the original control takes them:
    // `data` goes out as the request's body (POST and PUT), `requestHeaders` holds "Name: value" lines
    // separated by CRLF. A header line that is not of that form, or would end the header section
    // early, throws PlatformError 5. With neither given it is the call above; a control that cannot
    // send a body throws PlatformError 5 for one.
    virtual void Execute(const QString& url, const QString& operation, const QByteArray& data,
                         const QString& requestHeaders)
    {
        if (!data.isEmpty() || !requestHeaders.isEmpty())
            throw PlatformError(5, QStringLiteral("Invalid procedure call or argument: this control sends "
                                                  "no request body or headers"));
        Execute(url, operation);
    }

    // Event; the owner sets it for as long as it listens. Always raised from the event loop, never from
    // inside Execute.
    std::function<void(int16_t State)> StateChanged;
};
