#pragma once

#include "AlertChannel.h"

#include <QObject>
#include <functional>

// A network message to every computer of the list, each started and left to run; what becomes of a
// message is not read, so a started message counts as sent.
class NetMessageChannel final : public AlertChannel
{
public:
    // The computer names joined by ",".
    explicit NetMessageChannel(std::function<QString()> netSendList);

    QString name() const override;
    void send(const AlertEvent& event, std::function<void(ChannelResult)> done) override;

private:
    std::function<QString()> m_netSendList;
    QObject m_context;
};
