#pragma once

#include "monitor/alerts/AlertChannel.h"

#include <QString>

// How each channel words an alert. Pure, so every byte can be checked without a peer. An outage
// without a reason is worded exactly as the monitor always did; a reason adds one last line.
namespace AlertWording
{

struct Text {
    QString subject;
    QString body;
};

// The e-mail; the network message and the local message box are built from it.
Text Mail(const AlertEvent& event);
// The network message: subject, a line break and the body; an outage's reason is left out, as the
// message has always carried only the alert.
QString NetworkMessage(const AlertEvent& event);
// The local message box: subject, an empty line and the body.
QString LocalMessage(const AlertEvent& event);
// The desktop notification: a short summary and a body of plain lines.
Text Notification(const AlertEvent& event);

} // namespace AlertWording
