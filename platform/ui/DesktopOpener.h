#pragma once

#include "platform/ui/UiLayer.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// Opens a file in the application the desktop associates with it, as a double click in the file
// manager would, through the desktop's opener program (xdg-open). The call returns at once; the opener
// runs on its own, and when it reports that it could not open the file (no opener installed, no
// application for the file, the application failed to start), the caller hears why.
class IDesktopOpener
{
public:
    // The reason in words a person can act on, e.g. "the desktop has no application for this kind of
    // file: xdg-open: no method available for opening '/x/Tavisent.log'".
    using Failed = std::function<void(const QString& reason)>;

    virtual ~IDesktopOpener() = default;

    // Asks the desktop to open `path` and returns without waiting. `failed` runs later on the event
    // loop, at most once, if the opener reports a failure; never while `context` (when given) is
    // already destroyed, so a window may pass itself and a handler that uses it.
    virtual void Open(const QString& path, QObject* context, Failed failed) = 0;

    // Opens without listening for a failure.
    void Open(const QString& path) { Open(path, nullptr, {}); }
};

// The desktop's opener, or the one a test installed.
IDesktopOpener& DesktopOpener();
// nullptr puts the desktop's opener back. The opener is not owned.
void SetDesktopOpener(IDesktopOpener* opener);

// What the desktop's opener tells a caller when it ended with `exitCode` and wrote `errorOutput` on
// its standard error (the last line is the one that says why).
QString DesktopOpenerFailure(int exitCode, const QByteArray& errorOutput);

// For tests: remembers every path it was asked to open and opens nothing. With FailWith set, each
// request then fails with that reason, on the event loop as the desktop's opener would.
class RecordingDesktopOpener final : public IDesktopOpener
{
public:
    using IDesktopOpener::Open;
    void Open(const QString& path, QObject* context, Failed failed) override
    {
        Opened << path;
        if (FailWith.isEmpty() || !failed)
            return;
        const bool hasContext = context != nullptr;
        QTimer::singleShot(0, [guard = QPointer<QObject>(context), hasContext, failed, reason = FailWith] {
            if (!hasContext || guard)
                failed(reason);
        });
    }
    QStringList Opened;
    QString FailWith;
};
