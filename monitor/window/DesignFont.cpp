#include "monitor/window/DesignFont.h"

#include <QStringList>

QFont DesignFont()
{
    QFont f;
    // Narrow faces first; the first one the machine has is taken, DejaVu Sans is always there.
    f.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arimo"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans Condensed"),
                   QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}
