/*
 * Looks a picture up in the built-in pixel table and falls back to the drawing code when the table
 * has no match. IconImage and ListImage share one lookup, whose null image is their sign to draw.
 */
#include "monitor/pictures/StoredPictures.h"

#include "monitor/pictures/StoredPictureTable.h"

namespace
{

// The side must match exactly: a 20-pixel icon is not served from the 24-pixel entry but drawn.
QImage stored(StoredPicture::Kind kind, int which, int side)
{
    for (size_t i = 0; i < kStoredPictureCount; ++i) {
        const StoredPicture& s = kStoredPictures[i];
        if (s.kind == kind && s.which == which && s.side == side)
            // Wraps the table without a copy; whoever paints or changes the image gets its own.
            return QImage(reinterpret_cast<const uchar*>(s.pixels), side, side, side * 4,
                          QImage::Format_ARGB32_Premultiplied);
    }
    return {};
}

} // namespace

QImage IconImage(IconPicture picture, int side)
{
    const QImage image = stored(StoredPicture::Kind::Icon, int(picture), side);
    return image.isNull() ? DrawIconPicture(picture, side) : image;
}

QImage ListImage(bool add, int side)
{
    const QImage image = stored(StoredPicture::Kind::List, add ? 1 : 0, side);
    return image.isNull() ? DrawListPicture(add, side) : image;
}
