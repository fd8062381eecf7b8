#pragma once

#include "monitor/outbound/ExportText.h"

#include <QString>
#include <QStringList>

// What every exported file says at its top, shared by the files' writers.
namespace ExportNotes
{

// The lines as comments, each after `marker` ("#" or "//").
QString Comments(const QStringList& lines, const QString& marker = QStringLiteral("#"));

// What no other tool does as Tavisent does (the browser probe, the network message, the desktop's
// alarm, the outage's slower checks), then `more`, then the alert delivery.
QStringList NotCarried(const ExportSite& site, const QStringList& more);

// "2.5" for 2.5 seconds.
QString Seconds(double s);

// A duration in Prometheus's and Gatus's form, "15m"; "0s" for none.
QString Minutes(qint64 minutes);

} // namespace ExportNotes
