#pragma once

#include "monitor/rules/AlertReason.h"

#include <QDateTime>
#include <cstdint>

// What the alerts ask of the outage under way, which the job knows: how the check that declared it
// ended, and the moment each event log entry stands for.
class OutageFacts
{
public:
    virtual ~OutageFacts() = default;

    // How the last finished request ended, for the reason an alert gives.
    virtual const AlertReason::CheckEnd& LastCheckEnd() const = 0;
    // The moment the event log's entry of `code` stands for; invalid: the entry takes the clock as it
    // is written.
    virtual QDateTime StampOf(int16_t code) const = 0;
};
