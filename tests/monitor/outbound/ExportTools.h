#pragma once

#include "monitor/outbound/ExportText.h"
#include "tests/common/Peers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The tools an export is written for, run as a user would run them on the written files: each in a
// folder of the test's own, with every path of its own pointed there, never at the machine's.
namespace ExportTools
{

struct ToolRun {
    bool found = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs a program (found on PATH) with a time limit; `found` is false when it is not installed.
ToolRun RunTool(const char* program, const QStringList& arguments, int timeoutMs = 30000,
                const QString& workingFolder = {});
bool Installed(const char* program);

// Makes `path` a folder only its owner may write to, as the export wants one; returns it.
QString OwnFolder(const QString& path);

// A site as the tests export it: the program and settings file the engines' definitions name.
ExportSite Site(const QString& url);

// icinga2's configuration check on `objects` with the Icinga Template Library, in `folder`.
ToolRun IcingaCheck(const QString& folder, const QString& objects);
// Nagios's verification of `objects` under a main file of its own in `folder`.
ToolRun NagiosCheck(const QString& folder, const QString& objects);
// Loads a YAML file with PyYAML and prints it as JSON; exit 0 when it loads.
ToolRun YamlAsJson(const QString& file);

// The objects Nagios counted ("Checked 1 services."), by kind.
int NagiosChecked(const QByteArray& output, const char* kind);
// The objects icinga2 made ("Instantiated 1 Service."), by type, less those of the Icinga Template
// Library it made alongside.
int IcingaInstantiated(const QByteArray& output, const char* type);

} // namespace ExportTools
