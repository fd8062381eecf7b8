#pragma once

#include "monitor/job/JobState.h"

#include <QDateTime>
#include <QString>

// The tray icon's tip names what the monitor is doing: "Tavisent: example.org is up",
// "Tavisent: example.org is DOWN since 04:07:41 PM", with ", paused until 05:07:41 PM" (or
// ", paused until resumed") while alerts are paused. With no job it is the plain
// "Tavisent: right click for menu". `pause` is the pause's "until ..." text, empty when not paused.
QString TrayTip(JobState state, const QString& address, const QDateTime& downSince, const QString& pause);

// The site's name as the tip shows it: no blanks around, no "http://" or "https://", nothing from
// the first "/" on.
QString TipSiteName(const QString& address);
