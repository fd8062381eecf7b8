#pragma once

#include <QString>
#include <QStringList>

// What a program was asked to do on its command line. `--help` and `--version` are answered on
// standard output before any display, window or registration; an option the program does not know
// ends it with one line on standard error and status 2.
struct CommandLineRequest {
    enum class Action { Run, Print, Fail };
    Action action = Action::Run;
    int exitCode = 0;
    QString text;           // what to print (help, version, or the one-line error)
    bool minimized = false; // `--minimized`: start in the tray
    bool check = false;     // `--check`: one check, told as a monitoring plugin, no window
    bool headless = false;  // `--headless`: the monitor with no display, as a service
    QString settingsFile;   // `--settings FILE`: the settings to use instead of the saved ones
};

// The program's command line. `description` heads the help text; `offerMinimized` adds the monitor's
// own options (`--minimized`, `--check`, `--settings FILE`).
// Qt's own display options (-platform, -display, -style, ...) are accepted and left to Qt. Needs a
// QCoreApplication (the help text names the program from it).
CommandLineRequest ParseCommandLine(const QStringList& arguments, const QString& description,
                                    bool offerMinimized);

// The version the build carries ("2.10").
QString ProgramVersion();

// Prints a Print or Fail request to standard output or standard error and gives its exit status.
int Answer(const CommandLineRequest& request);

// Parses argv in a short-lived QCoreApplication, so that a request to print needs no display. Gives
// the request; a caller that gets Print or Fail ends with Answer(request).
CommandLineRequest ReadCommandLine(int argc, char* argv[], const QString& programName,
                                   const QString& description, bool offerMinimized);
