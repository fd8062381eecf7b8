#pragma once

#include <QHash>
#include <QLabel>
#include <QStaticText>

// The status bar's clock: a label whose text changes every second. It draws each character from a
// layout made once (a clock shows a dozen different characters), so a second's repaint shapes no
// text; what it shows is the label's own text, read as any label's.
class ClockPanel final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Glyph {
        QStaticText text;
        int advance = 0;
    };
    const Glyph& glyph(QChar c);

    QHash<QChar, Glyph> m_glyphs;
};
