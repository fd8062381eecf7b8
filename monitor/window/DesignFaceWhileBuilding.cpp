#include "monitor/window/DesignFaceWhileBuilding.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

DesignFaceWhileBuilding::DesignFaceWhileBuilding(const QFont& face)
    : m_applicationFont(QApplication::font()), m_windowsBefore(QApplication::topLevelWidgets())
{
    // The face as a window that sets it resolves it, so every control made meanwhile gets the font it
    // would have had anyway.
    QGuiApplication::setFont(face.resolve(m_applicationFont));
}

DesignFaceWhileBuilding::~DesignFaceWhileBuilding()
{
    // QGuiApplication's, not QApplication's: the latter would drop the desktop's fonts for particular
    // kinds of control and re-font every widget there is.
    QGuiApplication::setFont(m_applicationFont);
    QEvent changed(QEvent::ApplicationFontChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!m_windowsBefore.contains(window))
            QApplication::sendEvent(window, &changed);
}
