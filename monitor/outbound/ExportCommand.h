#pragma once

#include "monitor/outbound/ExportText.h"
#include "monitor/settings/OutboundOptions.h"
#include "platform/core/Result.h"

#include <QString>

struct AlertOptions;
struct MonitorSettings;
struct PageCheckRules;

// The site as the window's settings and options describe it, for the export. The trust store comes
// from SSL_CERT_FILE and SSL_CERT_DIR as the checks take it; the program is this one, and the settings
// file the engines' check command reads is `settingsFile`.
ExportSite ExportSiteOf(const MonitorSettings& settings, const AlertOptions& options,
                        const PageCheckRules& page, const OutboundOptions& outbound,
                        const QString& settingsFile);

// The site from a settings file as the window saves it. A file that is not there gives the defaults
// when `mustExist` is off, and fails otherwise; one that is not a plain text file fails.
Result<ExportSite> ExportSiteFromSettingsFile(const QString& file, bool mustExist);

// The settings file the window reads and writes.
QString DefaultSettingsFile();

// Whether the command line asks for the export (`--export FOLDER`).
bool WantsExport(int argc, char* argv[]);

// `Tavisent --export FOLDER [--settings FILE] [--exporter HOST:PORT] [--force]`: the export of the
// window's Export button, without a display. Prints the files written on standard output, or why
// nothing was on standard error. Gives the exit status: 0 written, 1 not written, 2 a command line it
// does not read.
int RunExportCommand(int argc, char* argv[]);
