#include "monitor/window/FocusBorder.h"

#include <QEvent>
#include <QListWidget>

namespace
{

class FirstFocus final : public QObject
{
public:
    explicit FirstFocus(QListWidget* list) : QObject(list), m_list(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list && event->type() == QEvent::FocusIn) {
            m_list->removeEventFilter(this);
            // Set before the list handles its focus, so this first focus is drawn with the border.
            m_list->setStyleSheet(
                QStringLiteral("QListWidget:focus { border: 2px solid palette(highlight); }"));
            deleteLater();
        }
        return false;
    }

private:
    QListWidget* m_list;
};

} // namespace

void ShowFocusBorder(QListWidget* list)
{
    list->installEventFilter(new FirstFocus(list));
}
