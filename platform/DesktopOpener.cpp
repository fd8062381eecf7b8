/*
 * Hands file paths to the desktop through an opener that can be replaced while the program runs.
 */
#include "DesktopOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace
{

class DesktopServicesOpener final : public IDesktopOpener
{
public:
    bool Open(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

IDesktopOpener*& installed()
{
    // Null means none is installed; DesktopOpener() checks this at each call.
    static IDesktopOpener* o = nullptr;
    return o;
}

} // namespace

IDesktopOpener& DesktopOpener()
{
    static DesktopServicesOpener desktop;
    return installed() ? *installed() : desktop;
}

void SetDesktopOpener(IDesktopOpener* opener)
{
    installed() = opener;
}
