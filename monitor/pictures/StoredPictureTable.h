#pragma once

#include <cstddef>
#include <cstdint>

// The table tavisent_picturewriter writes at build time (StoredPictures.h): each picture's pixels,
// premultiplied ARGB, row by row.
struct StoredPicture {
    enum class Kind { Icon, List };
    Kind kind;
    int which; // the IconPicture, or 1 for add and 0 for remove
    int side;
    const uint32_t* pixels;
};

extern const StoredPicture kStoredPictures[];
extern const size_t kStoredPictureCount;
