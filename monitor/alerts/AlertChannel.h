#pragma once

#include "monitor/settings/AlertOptions.h"

#include <QDateTime>
#include <QString>
#include <functional>

// What an alert is about; every channel words it in its own way.
enum class AlertKind { Down, Up, Test, Reminder, Warning };

struct AlertEvent {
    AlertKind kind = AlertKind::Down;
    // The watched address.
    QString url;
    // Why, in a few words ("connection refused"); empty when the user did not ask for reasons.
    QString reason;
    // A warning's own text (a certificate about to end, slow answers); empty otherwise.
    QString detail;
    // When it was detected, with the local offset.
    QDateTime time;
    // At recovery: how long the site was down; -1 otherwise.
    qint64 outageSeconds = -1;
    // A reminder's count, from 1; 0 otherwise.
    int reminder = 0;
};

struct ChannelResult {
    bool delivered = false;
    // The failure's reason in words a user reads; empty when delivered.
    QString why;
};

// One way an alert leaves this machine. send() returns at once, never waiting on a person or a peer;
// `done` runs exactly once, from the event loop.
class AlertChannel
{
public:
    virtual ~AlertChannel() = default;
    virtual QString name() const = 0;
    // Where the channel sends now, in a few words ("127.0.0.1:9099", "ops@example.org"); empty when
    // there is nothing to name (this desktop's own notification).
    virtual QString target() const { return {}; }
    // `options` are the alert options the alert goes out under: the saved ones, or a test's, which
    // need not be saved.
    virtual void send(const AlertEvent& event, const AlertOptions& options,
                      std::function<void(ChannelResult)> done) = 0;
};
