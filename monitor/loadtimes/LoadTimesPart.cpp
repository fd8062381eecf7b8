/*
 * Makes the Load Times window through an exported function with C linkage, so its name can be
 * looked up unmangled.
 */
#include "monitor/loadtimes/LoadTimesPart.h"
#include "monitor/loadtimes/LoadTimesWindow.h"

extern "C" __attribute__((visibility("default"))) QWidget*
TavisentLoadTimesWindow(const QString& eventLogPath, const QString& pageLoadLogPath,
                        const std::function<QDateTime()>& now, QWidget* parent)
{
    return new LoadTimesWindow(eventLogPath, pageLoadLogPath, now, parent);
}
