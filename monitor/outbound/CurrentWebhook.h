#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "monitor/job/MonitorSurface.h"

#include <functional>

// The webhook is made anew whenever its options change, so the alerts hold this stand-in for the one
// of the moment. A failure is shown as the mail's is, in a box that does not wait for OK ("Webhook
// Sending Error: ..."), except for a test, whose results the dialog lists; and a request dropped with
// its webhook still answers, so the alert's log line is written.
class CurrentWebhook final : public AlertChannel
{
public:
    // `current`: the webhook of the moment; null while no address to post to is set.
    CurrentWebhook(std::function<AlertChannel*()> current, MonitorSurface& surface);

    QString name() const override;
    QString target() const override;
    void send(const AlertEvent& event, const AlertOptions& options,
              std::function<void(ChannelResult)> done) override;

private:
    std::function<AlertChannel*()> m_current;
    MonitorSurface& m_surface;
};
