#pragma once

#include <QObject>

#include <functional>
#include <vector>

// Puts the boxes' rules for typed characters between the keyboard and the boxes. Each watched box
// has a key-press handler that sees the typed character and may replace it, or swallow it with 0;
// the box then receives the replaced character as if it had been typed. Only typed characters go
// through: not keys without a character (arrows, Delete), not focus moves, not shortcuts such as
// Ctrl+V (pasted text is not changed).
class KeyRuleFilter : public QObject
{
    Q_OBJECT

public:
    // KeyAscii is the typed character, which the handler may replace; 0 swallows it.
    using KeyPress = std::function<void(int& KeyAscii)>;

    explicit KeyRuleFilter(QObject* parent);

    void Watch(QObject* box, KeyPress handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Box {
        QObject* object;
        KeyPress handler;
    };
    std::vector<Box> m_boxes;
    bool m_rewriting = false;
};
