#pragma once

#include "AlertChannel.h"

#include <QString>

// The texts of a warning (a certificate about to end, slow answers): not an outage, so its own
// subject, in the alert's layout.
namespace WarningText
{

// "Message Subject:   Web Warning"
QString Subject();
// CRLF "Attention! Web Site " address ": " detail "." CRLF CRLF "detected by Tavisent at" CRLF time
// CRLF date.
QString Body(const AlertEvent& event);

} // namespace WarningText
