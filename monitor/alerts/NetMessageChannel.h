#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "monitor/settings/MonitorSettings.h"

#include <QObject>

// A network message to every computer of the list, each started and left to run; what becomes of a
// message is not read, so a started message counts as sent.
class NetMessageChannel final : public AlertChannel
{
public:
    // Sends to the computer names of the settings' joined list, as it stands at the alert.
    explicit NetMessageChannel(const MonitorSettings& settings);

    QString name() const override;
    QString target() const override;
    void send(const AlertEvent& event, const AlertOptions& options,
              std::function<void(ChannelResult)> done) override;

private:
    const MonitorSettings& m_settings;
    QObject m_context;
};
