// Writes the table of the pictures the window shows when it first appears (StoredPictures.h), drawn
// by the program's own drawing code. `tavisent_picturewriter <file.cpp>`.
#include "monitor/pictures/PictureDrawing.h"

#include <QGuiApplication>

#include <cstdio>
#include <vector>

namespace
{

struct Entry {
    const char* kind;
    int which;
    QImage image;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavisent_picturewriter <file.cpp>\n");
        return 2;
    }
    // Drawn as the program draws them: on a Qt GUI application's raster painter, with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<Entry> entries;
    for (int side : kIconSides)
        entries.push_back({"Icon", int(IconPicture::Normal), DrawIconPicture(IconPicture::Normal, side)});
    // The lists' pictures are 480 twips square on the window: 32 pixels.
    for (bool add : {true, false})
        entries.push_back({"List", add ? 1 : 0, DrawListPicture(add, 32)});

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by tavisent_picturewriter at build time from PictureDrawing.cpp.\n"
                      "#include \"monitor/pictures/StoredPictureTable.h\"\n\nnamespace\n{\n");
    for (size_t i = 0; i < entries.size(); ++i) {
        const QImage& image = entries[i].image;
        std::fprintf(out, "const uint32_t picture%zu[] = {", i);
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                std::fprintf(out, "%s0x%08x,", (y * image.width() + x) % 8 ? " " : "\n    ", row[x]);
        }
        std::fprintf(out, "\n};\n");
    }
    std::fprintf(out, "} // namespace\n\nconst StoredPicture kStoredPictures[] = {\n");
    for (size_t i = 0; i < entries.size(); ++i)
        std::fprintf(out, "    {StoredPicture::Kind::%s, %d, %d, picture%zu},\n", entries[i].kind,
                     entries[i].which, entries[i].image.width(), i);
    std::fprintf(out, "};\nconst size_t kStoredPictureCount = %zu;\n", entries.size());
    return std::fclose(out) == 0 ? 0 : 1;
}
