#pragma once

#include "monitor/outbound/HeartbeatText.h"
#include "monitor/outbound/OutboundRequest.h"
#include "monitor/settings/OutboundOptions.h"

// Pings the heartbeat URL after every check, on transfer controls of its own, so a ping never holds
// up a check nor a check a ping. A ping that fails is one diagnostic line, never an alert.
class HeartbeatSender
{
public:
    static constexpr int kTimeoutSeconds = 10;
    // Pings still running when a check ends are not joined by more than this many.
    static constexpr int kMostRunning = 4;

    // `token` is read at each Gatus ping; the other formats carry none.
    HeartbeatSender(QString url, HeartbeatFormat format, TokenSource token,
                    int timeoutSeconds = kTimeoutSeconds);

    void Ping(const QString& siteAddress, const CheckReport& report);
    int Running() const { return m_requests.Running(); }

private:
    TokenSource gatusToken(const QString& peer);

    QString m_url;
    HeartbeatFormat m_format;
    TokenSource m_token;
    OutboundRequests m_requests;
    bool m_saidNoToken = false;
};
