/*
 * Turns each finished check into one ping request and hands it to the sender's own request runner,
 * which sends it later from the event loop. Only a Gatus ping brings a token source along. That
 * source is wrapped so that a token that cannot be had is noticed on the way, while the store's
 * answer still reaches the runner unchanged.
 */
#include "monitor/outbound/HeartbeatSender.h"

#include "platform/interfaces/Diagnostics.h"

#include <utility>

HeartbeatSender::HeartbeatSender(QString url, HeartbeatFormat format, TokenSource token, int timeoutSeconds)
    : m_url(std::move(url)), m_format(format), m_token(std::move(token)), m_requests(timeoutSeconds)
{
}

void HeartbeatSender::Ping(const QString& siteAddress, const CheckReport& report)
{
    const QString peer = PeerOf(m_url);
    // The ping is dropped, not queued: with 4 still running a fifth is given up, so a peer slow to
    // answer cannot pile up requests.
    if (m_requests.Running() >= kMostRunning) {
        Diagnostic(
            QStringLiteral("heartbeat to %1 not sent: %2 earlier pings are still waiting for an answer")
                .arg(peer)
                .arg(m_requests.Running()));
        return;
    }
    // An empty token source makes the runner send without asking any store.
    m_requests.Start(HeartbeatText::Ping(m_format, m_url, siteAddress, report),
                     m_format == HeartbeatFormat::Gatus ? gatusToken(peer) : TokenSource(),
                     [peer](const Result<void>& answered) {
                         if (!answered)
                             Diagnostic(
                                 QStringLiteral("heartbeat to %1 not sent: %2").arg(peer, answered.why()));
                     });
}

// Gatus refuses an external endpoint's result without its token: a ping that must go without one is
// said on the terminal, once for this sender, rather than failing without a word.
TokenSource HeartbeatSender::gatusToken(const QString& peer)
{
    const auto missing = [this, peer](const QString& why) {
        // The exchange returns the old flag: false the first time, so the line is said, and true
        // from then on.
        if (std::exchange(m_saidNoToken, true))
            return;
        Diagnostic(QStringLiteral("heartbeat to %1: Gatus requires the external endpoint's token, and %2; "
                                  "the ping goes without one and Gatus will refuse it")
                       .arg(peer, why));
    };
    if (!m_token) {
        missing(QStringLiteral("there is no secret store to keep one"));
        return {};
    }
    return [token = m_token, missing](TokenDone done) {
        token([missing, done = std::move(done)](const Result<std::optional<QString>>& kept) {
            if (!kept)
                missing(QStringLiteral("the secret store could not be asked for it (%1)").arg(kept.why()));
            else if (!kept.value() || kept.value()->isEmpty())
                missing(QStringLiteral("none is stored"));
            // Needed on every path: the runner sends the request and lowers its count of starting
            // calls only from this callback.
            done(kept);
        });
    };
}
