#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class IInet;

// Reads a bearer token from wherever it is kept; `done` gets the token (nothing when none is kept)
// or why the store could not give it, in words for the user.
using TokenDone = std::function<void(Result<std::optional<QString>> token)>;
using TokenSource = std::function<void(TokenDone done)>;

// One request that leaves the machine through a transfer control of its own, never the check's:
// the same proxy, trust store and limits as a check. `done` hears that it was answered with a 2xx,
// else why not, and runs once, from the event loop.
struct OutboundCall {
    QString url;
    QString operation = QStringLiteral("POST");
    QByteArray body;
    QString headers;
};
using OutboundDone = std::function<void(Result<void> answered)>;

// Runs outbound calls, each on a control of its own, side by side; none waits for another or for a
// person. Calls still running when the object goes are abandoned and report nothing.
class OutboundRequests
{
public:
    explicit OutboundRequests(int timeoutSeconds);
    ~OutboundRequests();

    // Starts the call from the event loop: returns at once. The token, when `token` is given, is
    // asked for first and goes out as "Authorization: Bearer ..."; a store that cannot give it does
    // not stop the request, and a failure then says so.
    void Start(OutboundCall call, const TokenSource& token, OutboundDone done);
    // Calls started and not yet ended, those still waiting for their token included.
    int Running() const { return m_starting + int(m_running.size()); }

private:
    struct Call;
    void run(OutboundCall call, OutboundDone done);
    void end(Call* call, const Result<void>& answered);

    int m_timeoutSeconds;
    int m_starting = 0;
    QObject m_context;
    std::list<std::unique_ptr<Call>> m_running;
};

// "127.0.0.1:8080" of a URL: what a message names the peer by, never its path, query or login, which
// may be secrets (an ntfy topic, a ping key).
QString PeerOf(const QString& url);

// "example.org" of "https://example.org/path" or of "example.org/path": the host a typed address
// names, or the address itself where it names none.
QString SiteHost(const QString& address);

// The URL a typed address stands for: "http://" in front where it names no scheme, read tolerantly.
QUrl SiteUrl(const QString& address);
