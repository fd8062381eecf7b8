/*
 * Judges by the name of Qt's platform plugin whether the window can stay on top and know its
 * place.
 */
#include "monitor/window/WaylandSession.h"

#include <QGuiApplication>

WindowAbilities AbilitiesOf(const QString& platformName)
{
    // A prefix test, so "wayland-egl" counts too, while "xcb" keeps the defaults, both true.
    if (platformName.startsWith(QLatin1String("wayland")))
        return {.keepsOnTop = false, .knowsItsPlace = false};
    return {};
}

WindowAbilities CurrentWindowAbilities()
{
    return AbilitiesOf(QGuiApplication::platformName());
}

QString OnTopUnavailableTip()
{
    return QStringLiteral("Not available on this Wayland desktop: the compositor decides which window "
                          "stays on top");
}
