// Writes the program's icon for the desktop's icon theme: the window's own picture as PNG files at the
// usual sizes and as a scalable SVG. `tavisent_iconwriter <folder>` makes <folder>/<size>x<size>.png
// and <folder>/scalable.svg.
#include "monitor/pictures/PictureDrawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavisent_iconwriter <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        PaintNormalIcon(p, size);
        p.end();
        const QString file = QStringLiteral("%1/%2x%2.png").arg(folder).arg(size);
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "tavisent_iconwriter: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    QSvgGenerator svg;
    svg.setFileName(folder + QStringLiteral("/scalable.svg"));
    svg.setSize(QSize(64, 64));
    svg.setViewBox(QRect(0, 0, 64, 64));
    svg.setTitle(QStringLiteral("Tavisent"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "tavisent_iconwriter: cannot write %s/scalable.svg\n", qPrintable(folder));
        return 1;
    }
    PaintNormalIcon(p, 64);
    p.end();
    return 0;
}
