#include "monitor/window/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace
{

class Ring final : public QWidget
{
public:
    explicit Ring(QWidget* control) : QWidget(control->parentWidget()), m_control(control)
    {
        setObjectName(control->objectName() + QStringLiteral("_focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            setGeometry(m_control->geometry().adjusted(-kGap, -kGap, kGap, kGap));
            raise();
            show();
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            setGeometry(m_control->geometry().adjusted(-kGap, -kGap, kGap, kGap));
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(parentWidget()->palette().color(QPalette::HighlightedText));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    static constexpr int kGap = 2;
    QWidget* m_control;
};

} // namespace

void ShowFocusRing(QWidget* control)
{
    new Ring(control);
}
