#pragma once

#include "monitor/headless/CheckVerdict.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/MonitorSettings.h"
#include "platform/core/Result.h"

#include <QString>

// `Tavisent --check [--settings FILE]`: one check of the watched site with the saved settings (or
// FILE), made as the window makes it (the transfer component, the page checks, the outage rules) and
// told as a monitoring plugin. No display, no window, no log.
namespace CheckCommand
{

// What a check is made with.
struct CheckSettings {
    MonitorSettings settings;
    AlertOptions options;
    PageCheckRules pageRules;
};

// The settings in `file`, or the saved ones when it is empty; read only, never set aside or changed.
// Fails with the reason when the file cannot be read as settings (a FILE named that does not exist
// is one); saved settings that do not exist yet are the defaults.
Result<CheckSettings> Load(const QString& file);

// Makes the check on the running event loop and gives its verdict.
CheckVerdict::Told Check(const CheckSettings& with);

// The whole command: makes its own QCoreApplication, prints the status line, gives the exit status.
int Run(int argc, char* argv[], const QString& settingsFile);

} // namespace CheckCommand
