#pragma once

#include "platform/core/TextRules.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts of a check and of an alert: window captions, the alert's subject and body, the network
// message. Pure functions, so every byte can be checked without a window.

namespace AlertText
{

// The address compared at Start: with it the first check waits for the check timer's first tick.
// A name under ".invalid" can never belong to a real server.
inline constexpr const char* ReferenceAddress = "http://www.tavisent.invalid/";

// "Message Subject:   Web Alert"
QString Subject();
// "Message Subject:   Web Alert (reminder n)", n from 1.
QString ReminderSubject(int n);
// CRLF "Attention! Web Site " address " is down." CRLF CRLF CRLF "detected by Tavisent at" CRLF time
// CRLF date, the address with its blanks at both ends removed. Time and date are read separately, as
// the clock is read twice.
QString Body(const QString& address, const QDateTime& timeRead, const QDateTime& dateRead);
// "Message Subject:   Web Recovery"
QString RecoverySubject();
// The recovery mail's body, in the alert's layout: CRLF "Attention! Web Site " address
// " is up again." CRLF CRLF "It was down for " length "." CRLF CRLF "detected by Tavisent at" CRLF
// time CRLF date.
QString RecoveryBody(const QString& address, int64_t outageSeconds, const QDateTime& timeRead,
                     const QDateTime& dateRead);
// An outage's length as a person says it: "1 h 5 min 9 s", "5 min 0 s", "9 s".
QString OutageLength(int64_t seconds);
// The computers of the network message: every piece between commas, empty pieces included, so a
// list ending in "," gets a last message with an empty name.
QStringList NetSendNames(const QString& netSendList);
// The network message and the local message box.
QString NetworkMessage(const QString& subject, const QString& body);
QString LocalMessage(const QString& subject, const QString& body);

// The window captions of a check.
// The program's own caption, while no job runs: at the start and after Stop, when nothing is known
// of the site any more.
QString IdleCaption();
QString UpCaption(const QString& address);
QString DownCaption(const QString& address);
QString NameNotResolvedCaption();
QString BadUrlCaption();
QString ConnectionLostCaption();
QString ErrorCaption(int32_t number);

// The text with its blanks (spaces) at both ends removed.
using TextRules::TrimBlanks;

// The numeric value of a minutes box: blanks before it skipped, then its leading digits; no digit
// reads as 0. Far too large values are capped at a hundred years.
int64_t MinutesValue(const QString& text);

} // namespace AlertText
