#pragma once

#include <QColor>
#include <QRect>
#include <cstdint>
#include <vector>

class QPainter;

// The window's background: 64 horizontal bands from a start colour towards a target colour, which
// itself is never drawn. Colours are packed as red + 256 * green + 65536 * blue.
struct GradientBand {
    QRect rect;
    QColor colour;
};

std::vector<GradientBand> GradientBands(int clientWidth, int clientHeight, uint32_t startColour,
                                        uint32_t targetColour);

// Fills a client area of the given size with the bands.
void PaintGradient(QPainter& painter, int clientWidth, int clientHeight, uint32_t startColour,
                   uint32_t targetColour);

constexpr uint32_t RGBColour(int r, int g, int b)
{
    return uint32_t(r) + 256u * uint32_t(g) + 65536u * uint32_t(b);
}
