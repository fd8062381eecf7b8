#include "monitor/window/KeyRuleFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

KeyRuleFilter::KeyRuleFilter(QObject* parent) : QObject(parent) {}

void KeyRuleFilter::Watch(QObject* box, KeyPress handler)
{
    m_boxes.push_back({box, std::move(handler)});
    box->installEventFilter(this);
}

bool KeyRuleFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || m_rewriting)
        return false;
    const Box* box = nullptr;
    for (const Box& b : m_boxes)
        if (b.object == watched)
            box = &b;
    if (!box)
        return false;

    auto* key = static_cast<QKeyEvent*>(event);
    // Delete arrives with the character 127 on X11; it is an editing key, not a typed character.
    // A character beyond the 16-bit range arrives as two halves; it is one typed character.
    const QList<uint> typedText = key->text().toUcs4();
    if (typedText.size() != 1 || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        key->key() == Qt::Key_Delete || typedText.at(0) == 127)
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        return false;
    // Characters beyond the single-byte range meet the same rules: the digit-only boxes refuse
    // them with the beep, the case rules leave them as typed.
    const int typed = int(typedText.at(0));

    int keyAscii = typed;
    box->handler(keyAscii);
    if (keyAscii == typed)
        return false;
    if (keyAscii != 0) {
        // The box receives the replaced character as if it had been typed.
        QKeyEvent replaced(QEvent::KeyPress, key->key(), mods, QString(QChar(keyAscii)), key->isAutoRepeat());
        m_rewriting = true;
        QCoreApplication::sendEvent(watched, &replaced);
        m_rewriting = false;
    }
    return true;
}
