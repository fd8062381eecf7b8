#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// The program part TavisentLoadTimes.so: the Load Times window, with Qt Charts, loaded the first
// time the user opens it, so a run that never opens it never maps the chart libraries.
namespace LoadTimesPart
{
constexpr const char* kPartFile = "TavisentLoadTimes.so";
constexpr const char* kEntry = "TavisentLoadTimesWindow";
// The part's one entry: a new Load Times window of the two logs.
using Entry = QWidget* (*)(const QString& eventLogPath, const QString& pageLoadLogPath,
                           const std::function<QDateTime()>& now, QWidget* parent);
} // namespace LoadTimesPart
