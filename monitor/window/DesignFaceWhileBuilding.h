#pragma once

#include <QFont>
#include <QList>

class QWidget;

// While it lives, the application's font is the window's own face. A line edit lays out its empty
// text in the application's font before it takes its parent's, so each would otherwise find and open
// a face the window never shows, before the window can map. At its end the application's font is what
// it was, and the windows made meanwhile (menus, popups), which take the application's font and not
// their parent's, take it again.
class DesignFaceWhileBuilding
{
public:
    explicit DesignFaceWhileBuilding(const QFont& face);
    ~DesignFaceWhileBuilding();
    DesignFaceWhileBuilding(const DesignFaceWhileBuilding&) = delete;
    DesignFaceWhileBuilding& operator=(const DesignFaceWhileBuilding&) = delete;

private:
    QFont m_applicationFont;
    QList<QWidget*> m_windowsBefore;
};
