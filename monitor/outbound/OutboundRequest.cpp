#include "monitor/outbound/OutboundRequest.h"

#include "monitor/outbound/WebhookText.h"
#include "platform/core/ComponentCall.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IInet.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

struct OutboundRequests::Call {
    std::unique_ptr<IInet> inet;
    OutboundDone done;
    bool ended = false;
};

OutboundRequests::OutboundRequests(int timeoutSeconds) : m_timeoutSeconds(timeoutSeconds) {}

OutboundRequests::~OutboundRequests()
{
    for (auto& r : m_running)
        if (r->inet)
            r->inet->StateChanged = nullptr;
}

void OutboundRequests::Start(OutboundCall call, const TokenSource& token, OutboundDone done)
{
    ++m_starting;
    QTimer::singleShot(
        0, &m_context, [this, call = std::move(call), token, done = std::move(done)]() mutable {
            if (!token) {
                --m_starting;
                run(std::move(call), std::move(done));
                return;
            }
            // The store may answer after these requests are gone (the webhook made anew meanwhile);
            // the call is then abandoned as a running one would be.
            token([this, alive = QPointer<QObject>(&m_context), call = std::move(call),
                   done = std::move(done)](const Result<std::optional<QString>>& kept) mutable {
                if (!alive)
                    return;
                --m_starting;
                // The token is optional: without a store to ask, the request goes without one, and
                // only a failure says that the token could not be had.
                if (!kept) {
                    run(std::move(call), [done = std::move(done)](const Result<void>& answered) {
                        if (answered)
                            return done(answered);
                        done(Failure{answered.why() +
                                         QStringLiteral("; sent without a bearer token, as the "
                                                        "secret store could not be asked for one"),
                                     answered.number()});
                    });
                    return;
                }
                const QString bearer = WebhookText::BearerLine(kept.value().value_or(QString()));
                if (!bearer.isEmpty())
                    call.headers += (call.headers.isEmpty() ? QString() : QStringLiteral("\r\n")) + bearer;
                run(std::move(call), std::move(done));
            });
        });
}

void OutboundRequests::run(OutboundCall call, OutboundDone done)
{
    auto running = std::make_unique<Call>();
    Call* r = running.get();
    r->done = std::move(done);
    const Result<void> started = ComponentCall([&] {
        r->inet = CreateObjectAs<IInet>(QStringLiteral("InetCtlsObjects.Inet"));
        r->inet->SetRequestTimeout(m_timeoutSeconds);
        r->inet->StateChanged = [this, r](int16_t state) {
            if (state == IInet::icError) {
                end(r, Failure{r->inet->ResponseInfo()});
            } else if (state == IInet::icResponseCompleted) {
                const QString info = r->inet->ResponseInfo();
                const int status = info.section(' ', 0, 0).toInt();
                end(r, status >= 200 && status < 300
                           ? Result<void>()
                           : Failure{QStringLiteral("the answer was \"%1\"").arg(info)});
            }
        };
        m_running.push_back(std::move(running));
        r->inet->Execute(call.url, call.operation, call.body, call.headers);
    });
    if (started)
        return;
    // The control's words for a bad address repeat it whole, and the path or query may be a secret.
    const Failure failure =
        started.number() == IInet::icBadUrl
            ? Failure{QStringLiteral("the address is not an http or https URL"), started.number()}
            : started.failure();
    // Not yet among the running ones when the control could not even be made.
    if (running)
        running->done(failure);
    else
        end(r, failure);
}

// The control that reported is let go once its report has returned.
void OutboundRequests::end(Call* r, const Result<void>& answered)
{
    if (r->ended)
        return;
    r->ended = true;
    OutboundDone done = std::move(r->done);
    QTimer::singleShot(0, &m_context, [this, r] {
        m_running.remove_if([r](const std::unique_ptr<Call>& p) { return p.get() == r; });
    });
    done(answered);
}

QString PeerOf(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::TolerantMode);
    if (u.host().isEmpty())
        return QStringLiteral("an address that is no URL");
    return u.port() > 0 ? QStringLiteral("%1:%2").arg(u.host()).arg(u.port()) : u.host();
}

QString SiteHost(const QString& address)
{
    const QString host = SiteUrl(address).host();
    return host.isEmpty() ? address.trimmed() : host;
}

QUrl SiteUrl(const QString& address)
{
    QString text = address.trimmed();
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    return QUrl(text, QUrl::TolerantMode);
}
