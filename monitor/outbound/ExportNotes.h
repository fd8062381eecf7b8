#pragma once

#include "monitor/outbound/ExportText.h"

#include <QString>
#include <QStringList>

// What every exported file says at its top, shared by the files' writers.
namespace ExportNotes
{

// The lines as comments, each after `marker` ("#" or "//").
QString Comments(const QStringList& lines, const QString& marker = QStringLiteral("#"));

// What only Tavisent does, whichever tool runs the check: the browser probe, the network message and
// the desktop's alarm.
QStringList DesktopOnly();

// The outage's slower checks, when the site has them, and what `here` (the file's tool) does instead.
QStringList OutageInterval(const ExportSite& site, const QString& here);

// What no other tool does as Tavisent does (DesktopOnly, the outage's slower checks, the outage
// rules), then `more`, then the alert delivery.
QStringList NotCarried(const ExportSite& site, const QStringList& more);

// "2.5" for 2.5 seconds.
QString Seconds(double s);

// A duration in Prometheus's and Gatus's form, "15m"; "0s" for none.
QString Minutes(qint64 minutes);

} // namespace ExportNotes
