#include "monitor/pictures/StoredPictures.h"
#include "monitor/window/Icons.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QImage>
#include <QLabel>

// The pictures built into the program are the ones its drawing code draws: a table left stale by a
// change to the drawing, or stored in another pixel order, would show another picture than the code
// says.

class StoredPictures : public ::testing::TestWithParam<int>
{
};

TEST_P(StoredPictures, TheNormalIconAtEachSizeIsTheDrawnOne)
{
    const int side = GetParam();
    const QImage drawn = DrawIconPicture(IconPicture::Normal, side);
    EXPECT_EQ(IconImage(IconPicture::Normal, side), drawn);
    EXPECT_EQ(Icons::Normal().pixmap(side, side).toImage().convertToFormat(drawn.format()), drawn);
}

INSTANTIATE_TEST_SUITE_P(Sides, StoredPictures, ::testing::ValuesIn(kIconSides));

TEST(StoredPictureFallback, PicturesNotStoredAreDrawnWhenAskedFor)
{
    EXPECT_EQ(IconImage(IconPicture::Normal, 20), DrawIconPicture(IconPicture::Normal, 20));
    EXPECT_EQ(IconImage(IconPicture::Alert, 32), DrawIconPicture(IconPicture::Alert, 32));
    EXPECT_EQ(ListImage(true, 40), DrawListPicture(true, 40));
}

class StoredListPictures : public WindowTest
{
};

TEST_F(StoredListPictures, EachListShowsTheDrawnAddAndRemovePictures)
{
    const QImage add = DrawListPicture(true, 32), remove = DrawListPicture(false, 32);
    EXPECT_NE(add, remove);
    EXPECT_EQ(ListImage(true, 32), add);
    EXPECT_EQ(ListImage(false, 32), remove);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QImage shown = ui->image2(i)->pixmap().toImage().convertToFormat(add.format());
        EXPECT_EQ(shown, i % 2 == 0 ? add : remove);
    }
}
