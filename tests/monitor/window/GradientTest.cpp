/*
 * Checks the 64 bands that GradientBands works out, the painting done from them by PaintGradient
 * and the window, and the mask that RoundWindowCorners sets. The band tests compare with values
 * worked out independently in expectedComponent, while the painting tests take GradientBands
 * itself as their reference. A wrong band therefore shows in the band tests, and a painting test
 * fails only when the pixels and the bands disagree.
 */
#include "monitor/window/Gradient.h"
#include "monitor/window/FormLayout.h"
#include "monitor/window/RoundCorners.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace
{

// One gradient to black. The name becomes the end of the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct BandCase {
    const char* name;
    uint32_t start;
    int width, height;
};

// What band k must be, worked out in exact arithmetic: start - k * (start - target) / 64, halves to even.
int expectedComponent(int start, int target, int k)
{
    // Dividing by 64 is exact in binary, so a half is a true half and the tie rule decides it: 255
    // to 0 at k = 32 gives 127.5, which becomes 128.
    const double v = start - k * double(start - target) / 64.0;
    return int(std::nearbyint(v));
}

class GradientBandsTest : public ::testing::TestWithParam<BandCase>
{
};

} // namespace

TEST_P(GradientBandsTest, SixtyFourBandsCoverTheClientAreaInTheirColours)
{
    const BandCase& c = GetParam();
    const auto bands = GradientBands(c.width, c.height, c.start, RGBColour(0, 0, 0));
    ASSERT_EQ(bands.size(), 64u);
    // The packed colour holds red in its lowest byte, then green, then blue, whereas QColor takes
    // the three separately.
    const int sr = int(c.start & 255), sg = int((c.start >> 8) & 255), sb = int((c.start >> 16) & 255);
    for (int k = 0; k < 64; ++k) {
        SCOPED_TRACE(k);
        const GradientBand& b = bands[size_t(k)];
        EXPECT_EQ(b.colour, QColor(expectedComponent(sr, 0, k), expectedComponent(sg, 0, k),
                                   expectedComponent(sb, 0, k)));
        EXPECT_EQ(b.rect.left(), 0);
        EXPECT_EQ(b.rect.width(), c.width);
        // Rounding the product rather than adding a rounded step keeps the error from growing. At
        // height 464 a step is 7.25, so band 2 starts at 14.5, rounded to 14, and band 6 at 43.5,
        // rounded to 44.
        EXPECT_EQ(b.rect.top(), int(std::nearbyint(k * (c.height / 64.0))));
        if (k > 0) {
            EXPECT_EQ(b.rect.top(), bands[size_t(k - 1)].rect.top() + bands[size_t(k - 1)].rect.height())
                << "bands neither overlap nor leave a gap";
        }
    }
    EXPECT_EQ(bands.back().rect.top() + bands.back().rect.height(), c.height)
        << "the last band ends at the bottom";
}

// The heights cover a multiple of 64, uneven ones and two below 64. At height 5 a step is about
// 0.08, so bands 0 to 6 all start at row 0 and the first six of them are empty.
INSTANTIATE_TEST_SUITE_P(Heights, GradientBandsTest,
                         ::testing::Values(BandCase{"UpMainWindow", RGBColour(0, 0, 255), 374, 464},
                                           BandCase{"DownMainWindow", RGBColour(255, 0, 0), 374, 464},
                                           BandCase{"UpExact", RGBColour(0, 0, 255), 10, 64},
                                           BandCase{"UpOdd", RGBColour(0, 0, 255), 7, 97},
                                           BandCase{"DownOdd", RGBColour(255, 0, 0), 9, 63},
                                           BandCase{"DownOddLarge", RGBColour(255, 0, 0), 5, 1001},
                                           BandCase{"UpTiny", RGBColour(0, 0, 255), 3, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Gradient, BlueEndsJustShortOfBlackAndRedLikewise)
{
    const auto up = GradientBands(100, 640, RGBColour(0, 0, 255), RGBColour(0, 0, 0));
    EXPECT_EQ(up[0].colour, QColor(0, 0, 255));
    EXPECT_EQ(up[32].colour, QColor(0, 0, 128)) << "127.5 rounds to the even 128";
    // The last band is k = 63, not 64, so the target itself is not reached: 255 - 63 * 255 / 64 is
    // 3.98, which rounds to 4.
    EXPECT_EQ(up[63].colour, QColor(0, 0, 4));
    const auto down = GradientBands(100, 640, RGBColour(255, 0, 0), RGBColour(0, 0, 0));
    EXPECT_EQ(down[0].colour, QColor(255, 0, 0));
    EXPECT_EQ(down[32].colour, QColor(128, 0, 0));
    EXPECT_EQ(down[63].colour, QColor(4, 0, 0));
}

TEST(Gradient, PaintingFillsEveryRowWithItsBand)
{
    QImage img(20, 97, QImage::Format_RGB32);
    // Green occurs in no band from blue to black, so a row left unpainted fails the comparison.
    img.fill(Qt::green);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        PaintGradient(p, img.width(), img.height(), RGBColour(0, 0, 255), RGBColour(0, 0, 0));
    }
    const auto bands = GradientBands(img.width(), img.height(), RGBColour(0, 0, 255), RGBColour(0, 0, 0));
    for (const GradientBand& b : bands)
        for (int y = b.rect.top(); y <= b.rect.bottom(); ++y)
            for (int x : {0, img.width() - 1})
                ASSERT_EQ(img.pixelColor(x, y), b.colour) << x << "," << y;
}

TEST_F(WindowTest, TheWindowPaintsBlueWhileUpAndRedWhileDown)
{
    // A point right of both frames, above the status bar: nothing but the background there.
    const QPoint free(form->width() - 2, 200);
    // Gives an invalid colour when no band holds the row, which no pixel matches, so the
    // comparison fails instead of passing by chance.
    const auto bandAt = [this](uint32_t start, int y) {
        for (const GradientBand& b : GradientBands(form->width(), form->height(), start, RGBColour(0, 0, 0)))
            if (b.rect.contains(0, y))
                return b.colour;
        return QColor();
    };
    EXPECT_EQ(form->grab().toImage().pixelColor(free), bandAt(RGBColour(0, 0, 255), free.y()));
    startWatching(refusingAddress());
    EXPECT_EQ(form->grab().toImage().pixelColor(free), bandAt(RGBColour(0, 0, 255), free.y()))
        << "a running job is blue until a check fails";
    // The red is looked for only after the refused connection has led to the alert state; until
    // then the background is still blue.
    ASSERT_TRUE(waitForState(JobState::Alert)) << ui->state().toStdString();
    EXPECT_EQ(form->grab().toImage().pixelColor(free), bandAt(RGBColour(255, 0, 0), free.y()));
}

TEST(RoundCorners, AWindowOf6195By4335TwipsIsClippedTo413By289WithRoundCorners)
{
    QWidget w(nullptr, Qt::FramelessWindowHint);
    // At 15 twips to the pixel, 6195 / 15 = 413 and 4335 / 15 = 289, so the last column is 412 and
    // the last row 288.
    w.setFixedSize(Px(6195), Px(4335));
    RoundWindowCorners(&w, 60);
    const QRegion mask = w.mask();
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 413, 289));
    for (QPoint inside : {QPoint(206, 144), QPoint(0, 144), QPoint(412, 144), QPoint(206, 0),
                          QPoint(206, 288), QPoint(30, 30), QPoint(382, 258)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
    for (QPoint outside :
         {QPoint(0, 0), QPoint(412, 0), QPoint(0, 288), QPoint(412, 288), QPoint(4, 4), QPoint(408, 284)})
        EXPECT_FALSE(mask.contains(outside)) << outside.x() << "," << outside.y();
}
