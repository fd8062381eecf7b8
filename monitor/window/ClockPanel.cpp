/*
 * Paints the label's text character by character from cached layouts, each made when its character
 * is first drawn and kept until the font changes.
 */
#include "monitor/window/ClockPanel.h"

#include <QEvent>
#include <QPainter>

const ClockPanel::Glyph& ClockPanel::glyph(QChar c)
{
    auto it = m_glyphs.find(c);
    if (it == m_glyphs.end()) {
        Glyph g;
        g.text = QStaticText(QString(c));
        g.text.setTextFormat(Qt::PlainText);
        g.text.prepare(QTransform(), font());
        g.advance = fontMetrics().horizontalAdvance(c);
        it = m_glyphs.insert(c, g);
    }
    // The reference points into the hash, where a later insert may move the entries, so the caller
    // must finish with it before asking for another character.
    return *it;
}

void ClockPanel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The stored layouts and advances were measured in the old font; the next paint makes them
    // again.
    if (event->type() == QEvent::FontChange)
        m_glyphs.clear();
}

void ClockPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawFrame(&p);
    // Where a plain label puts its text: inside the frame and margin, half an "x" in from a framed
    // edge, centred from top to bottom.
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int in = indent();
    if (in < 0 && frameWidth() > 0)
        in = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    // A negative indent asks for the automatic one; without a frame that comes to 0.
    r.adjust(std::max(in, 0), 0, 0, 0);
    const int top = r.top() + (r.height() - fontMetrics().height()) / 2;
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    int x = r.left();
    for (const QChar c : text()) {
        const Glyph& g = glyph(c);
        p.drawStaticText(x, top, g.text);
        x += g.advance;
    }
}
