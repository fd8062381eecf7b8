#include "monitor/window/Gradient.h"

#include <QPainter>
#include <cmath>

namespace
{
// Halves go to the even neighbour, as the system's own rounding of single-precision values does.
int roundEven(float v)
{
    return int(std::nearbyint(v));
}
} // namespace

std::vector<GradientBand> GradientBands(int clientWidth, int clientHeight, uint32_t startColour,
                                        uint32_t targetColour)
{
    const float h = float(clientHeight) / 64.0f;
    const auto comp = [](uint32_t c, int shift) { return float((c >> shift) & 255u); };
    const float dR = (comp(startColour, 0) - comp(targetColour, 0)) / 64.0f;
    const float dG = (comp(startColour, 8) - comp(targetColour, 8)) / 64.0f;
    const float dB = (comp(startColour, 16) - comp(targetColour, 16)) / 64.0f;
    float r = comp(startColour, 0), g = comp(startColour, 8), b = comp(startColour, 16);

    std::vector<GradientBand> bands;
    bands.reserve(64);
    int top = 0;
    int bottom = roundEven(h);
    const int right = clientWidth;
    float y = 0;
    for (int k = 0; k < 64; ++k) {
        // A band runs from its top up to, not including, its bottom, so neighbours never overlap.
        bands.push_back(
            {QRect(0, top, right, bottom - top), QColor(roundEven(r), roundEven(g), roundEven(b))});
        r -= dR;
        g -= dG;
        b -= dB;
        y += h;
        top = roundEven(y);
        bottom = roundEven(y + h);
    }
    return bands;
}

void PaintGradient(QPainter& painter, int clientWidth, int clientHeight, uint32_t startColour,
                   uint32_t targetColour)
{
    for (const GradientBand& band : GradientBands(clientWidth, clientHeight, startColour, targetColour))
        if (!band.rect.isEmpty())
            painter.fillRect(band.rect, band.colour);
}
