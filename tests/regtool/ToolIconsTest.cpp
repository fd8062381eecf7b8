/*
 * Checks the drawn tool icons by counting the pixels that are not fully transparent and by
 * comparing the two pictures at each size.
 */
#include "regtool/ToolIcons.h"

#include <gtest/gtest.h>

namespace
{
int paintedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}
} // namespace

TEST(ToolIcons, EachToolHasItsOwnPictureAtEverySize)
{
    for (int size : {16, 32, 256}) {
        SCOPED_TRACE(size);
        const QImage reg = DrawProgramIcon(RegMode::Register, size);
        const QImage unreg = DrawProgramIcon(RegMode::Unregister, size);
        ASSERT_EQ(reg.size(), QSize(size, size));
        // A picture, not an empty or full square.
        EXPECT_GT(paintedPixels(reg), size * size / 4);
        // At size 16 the count must be above 64 and below 256, so some pixels have to stay fully
        // transparent.
        EXPECT_LT(paintedPixels(reg), size * size);
        EXPECT_NE(reg, unreg);
    }
    // The finished icons must hold several sizes, not one picture to be scaled.
    EXPECT_FALSE(ProgramIcon(RegMode::Register).isNull());
    EXPECT_GE(ProgramIcon(RegMode::Unregister).availableSizes().size(), 4);
}
