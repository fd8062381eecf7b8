#pragma once

#include <QString>
#include <QStringList>

// Opens a file in the application the desktop associates with it, as a double click in the file
// manager would. Whether an application was found is not the caller's concern: when none is, nothing
// visible happens.
class IDesktopOpener
{
public:
    virtual ~IDesktopOpener() = default;
    // True when the desktop accepted the request.
    virtual bool Open(const QString& path) = 0;
};

// The desktop's own opener (QDesktopServices), or the one a test installed.
IDesktopOpener& DesktopOpener();
// nullptr puts the desktop's opener back. The opener is not owned.
void SetDesktopOpener(IDesktopOpener* opener);

// For tests: remembers every path it was asked to open and opens nothing.
class RecordingDesktopOpener final : public IDesktopOpener
{
public:
    bool Open(const QString& path) override
    {
        Opened << path;
        return true;
    }
    QStringList Opened;
};
