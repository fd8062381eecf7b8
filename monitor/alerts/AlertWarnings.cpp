// The alerts' warnings: what a check saw that is worth knowing but is not an outage.

#include "AlertDispatcher.h"

#include "Clock.h"
#include "WarningText.h"

void AlertDispatcher::SendWarning(const QString& detail)
{
    AlertEvent event;
    event.kind = AlertKind::Warning;
    event.url = m_inputs.address();
    event.detail = detail;
    event.time = CurrentClock().Now();
    deliverWarning(event);
}

void AlertDispatcher::deliverWarning(const AlertEvent& event)
{
    // By mail, to the alert's recipients, when alert mail is switched on.
    if (m_inputs.sendEmail() && m_inputs.addressCount() >= 1)
        sendAlertMail(WarningText::Subject(), WarningText::Body(event));
}
