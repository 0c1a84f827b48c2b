// The stand-in host: PNG loading, the draw operation, the screen layouts,
// the screen brightness.
#include <png.h>

#include <cstdio>
#include <iterator>
#include <new>

#include "host/limits.h"
#include "reference/floor_reference.h"
#include "standin/standin.h"
#include "support/fixture.h"
#include "support/world.h"

using testing_support::PluginTest;

namespace {

// Writes a paletted PNG of the given bit depth (pixels one index per byte).
void writePackedPng(const std::filesystem::path& path, int width, int height, int depth,
                    const std::vector<uint8_t>& pixels, bool transparencyChunk) {
    std::filesystem::create_directories(path.parent_path());
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 8)};
    png_set_PLTE(png, info, palette, 1 << std::min(depth, 4));
    if (transparencyChunk) {
        png_byte alpha[1] = {255};  // index 0 marked opaque, as real game files do
        png_set_tRNS(png, info, alpha, 1, nullptr);
    }
    png_write_info(png, info);
    png_set_packing(png);
    for (int y = 0; y < height; ++y) png_write_row(png, &pixels[size_t(y * width)]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

class StandIn : public PluginTest {};

TEST_F(StandIn, LoadsPalettedPngsKeepingTheirIndexes) {
    for (const int depth : {1, 2, 4, 8}) {
        const int w = 13, h = 5;
        std::vector<uint8_t> pixels(size_t(w * h));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7 + i / 3) % (1u << std::min(depth, 4)));
        const std::string name = "Picture/depth" + std::to_string(depth) + ".png";
        writePackedPng(folder / name, w, h, depth, pixels, depth == 4);
        const ImageHandle image = host::createImage();
        ASSERT_TRUE(host::loadImage(image, name.c_str(), true, true)) << depth;
        const HostImage* r = host::image(image);
        EXPECT_EQ(r->width, w);
        EXPECT_EQ(r->height, h);
        EXPECT_EQ(std::vector<uint8_t>(r->pixels, r->pixels + w * h), pixels) << "depth " << depth;
        EXPECT_EQ(r->palette[1], 0x10EF08u);
        EXPECT_EQ(r->colours[1], standin::rgb565(0x10EF08));
        EXPECT_TRUE(r->secondOption);
        EXPECT_FALSE(r->maskIndexZero);  // the first option is the plugin's to set
    }
}

TEST_F(StandIn, FindsFilesWhoseNamesDifferInLetterCase) {
    for (const char* name : {"CharSet/Hero.png", "ChipSet/World.png", "ChipSet/world.png", "Picture/Sub/Deep.png"})
        testing_support::writePng(folder / name, testing_support::syntheticImage(24, 32));
    // A file system that ignores letter case (Windows) keeps one of the two worlds, the first written.
    const auto worlds = std::distance(std::filesystem::directory_iterator(folder / "ChipSet"), {});
    const char* const exactWorld = worlds == 2 ? "ChipSet/world.png" : "ChipSet/World.png";
    struct Case {
        const char* name;
        const char* found;  // null: no file answers
    };
    const Case cases[] = {
        {"CharSet/Hero.png", "CharSet/Hero.png"},
        {"charset/HERO.png", "CharSet/Hero.png"},
        {"CharSet\\Hero.png", "CharSet/Hero.png"},
        {"CHARSET\\hero.PNG", "CharSet/Hero.png"},
        {"picture\\sub/DEEP.png", "Picture/Sub/Deep.png"},
        {"./Picture//Sub\\\\Deep.png", "Picture/Sub/Deep.png"},
        {"ChipSet/world.png", exactWorld},            // the exact name wins
        {"CHIPSET/WORLD.PNG", "ChipSet/World.png"},   // of two matches, the first in byte order
        {"CharSet/Hero.png ", "CharSet/Hero.png"},    // Windows drops trailing spaces and dots
        {"CharSet/Hero.png.", "CharSet/Hero.png"},
        {"CharSet. /Hero.png .. ", "CharSet/Hero.png"},
        {"CharSet/Hero.p ng", nullptr},
        {"CharSet/Nobody.png", nullptr},
        {"Nowhere/Hero.png", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        char found[64] = "junk";
        EXPECT_EQ(host::findGameFile(c.name, found, sizeof found), c.found != nullptr) << c.name;
        EXPECT_STREQ(found, c.found != nullptr ? c.found : "") << c.name;
    }
    char small[16] = "junk";
    EXPECT_FALSE(host::findGameFile("picture/sub/deep.png", small, sizeof small));  // 20 bytes do not fit
    EXPECT_STREQ(small, "");

    // The host opens names as given (and so as the file system finds them:
    // on Windows in any letter case); the plugin finds them first.
    const ImageHandle image = host::createImage();
#ifdef _WIN32
    EXPECT_TRUE(host::loadImage(image, "charset/HERO.png", true, true));
#else
    EXPECT_FALSE(host::loadImage(image, "charset/HERO.png", true, true));
#endif
    EXPECT_TRUE(host::loadImage(image, "CharSet/Hero.png", true, true));
    EXPECT_EQ(host::image(image)->width, 24);
}

TEST_F(StandIn, FilesThatCannotBeLoadedLeaveTheImageAndNameTheFile) {
    std::string error;
    std::filesystem::create_directories(folder / "Picture");
    ASSERT_TRUE(standin::writeRgbPng((folder / "Picture" / "rgb.png").string(), 2, 2, std::vector<uint8_t>(12, 9), error));
    testing_support::writeBytes(folder / "Picture" / "cut.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    testing_support::writeBytes(folder / "Picture" / "text.png", {'h', 'e', 'l', 'l', 'o'});
    const ImageHandle image = host::createImage();
    host::setImageSize(image, 3, 4);
    for (const char* name : {"Picture/rgb.png", "Picture/cut.png", "Picture/text.png", "Picture/none.png"}) {
        standin::state().diagnostics.clear();
        EXPECT_FALSE(host::loadImage(image, name, true, true)) << name;
        ASSERT_EQ(standin::state().diagnostics.size(), 1u) << name;
        EXPECT_NE(standin::state().diagnostics[0].find(name), std::string::npos) << standin::state().diagnostics[0];
        EXPECT_EQ(host::image(image)->width, 3);
        EXPECT_EQ(host::image(image)->height, 4);
    }
    EXPECT_NE(standin::state().diagnostics[0].find("none.png"), std::string::npos);
}

// A buffer past the largest the plugin makes (the texture of the largest map
// painted) is not made, whatever its sides: on 32 bits their product would
// wrap to a small buffer under a large record.
TEST_F(StandIn, ImageBuffersBeyondTheCapFailAsAnAllocation) {
    const ImageHandle image = host::createImage();
    host::setImageSize(image, 3, 4);
    const int32_t sizes[][2] = {{16385, 16384}, {65536, 65537}, {INT32_MAX, INT32_MAX}, {INT32_MAX, 2}};
    for (const auto& size : sizes) {
        EXPECT_THROW(host::setImageSize(image, size[0], size[1]), std::bad_alloc) << size[0] << " x " << size[1];
        EXPECT_EQ(host::image(image)->width, 3);
        EXPECT_EQ(host::image(image)->height, 4);
    }
    host::setImageSize(image, INT32_MAX, 0);
    EXPECT_EQ(host::image(image)->pixels, nullptr);
}

// The one size check every reader and buffer goes through.
TEST(Limits, CheckedAreaHoldsTheCapWithoutOverflow) {
    struct Case {
        int64_t width, height, cap;
        bool fits;
        size_t area;
    };
    const Case cases[] = {
        {0, 0, 0, true, 0},
        {3, 4, 12, true, 12},
        {3, 4, 11, false, 0},
        {0, INT64_MAX, 5, true, 0},
        {INT64_MAX, 0, 5, true, 0},
        {-1, 4, 100, false, 0},
        {4, -1, 100, false, 0},
        {INT64_MAX, INT64_MAX, INT64_MAX, false, 0},
        {int64_t(1) << 32, int64_t(1) << 32, INT64_MAX, false, 0},
        {INT32_MAX, INT32_MAX, host::kMaxRuntimeBufferBytes, false, 0},
        {16384, 16384, host::kMaxImageBufferPixels, true, size_t(1) << 28},
        {16385, 16384, host::kMaxImageBufferPixels, false, 0},
        {8000, 8000, host::kMaxImagePixels, true, 64000000},
        {8000, 8001, host::kMaxImagePixels, false, 0},
        {5, 5, -1, false, 0},
    };
    for (const Case& c : cases) {
        size_t area = 99;
        EXPECT_EQ(host::checkedArea(c.width, c.height, c.cap, area), c.fits) << c.width << " x " << c.height;
        EXPECT_EQ(area, c.area) << c.width << " x " << c.height;
    }
}

// Joined paths read tidily in messages and are the same files.
TEST(JoinPath, DropsDotPartsAndTrailingSeparators) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"/games/Test/.", "ChipSet/a.png", "/games/Test/ChipSet/a.png"},
        {"/games/Test/", "./ChipSet/a.png", "/games/Test/ChipSet/a.png"},
        {"/games/Test/./Maps/..", "b.png", "/games/Test/b.png"},
        {"/games/Test", "", "/games/Test"},
        {"/games/Test/.", "", "/games/Test"},
        {"/games/Test", "/abs.png", "/games/Test/abs.png"},  // a leading separator stays inside the folder
        {".", "ChipSet/a.png", "ChipSet/a.png"},
        {"", "a.png", "a.png"},
        {".", "", "."},
        {"/", "", "/"},
#ifdef _WIN32
        {"C:\\Games\\Test-2003\\.", "ChipSet/a.png", "C:\\Games\\Test-2003\\ChipSet\\a.png"},
        {"C:\\", "", "C:\\"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(standin::joinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST_F(StandIn, DrawStretchesMasksConvertsAndClips) {
    const ImageHandle image = host::createImage();
    host::setImageSize(image, 2, 2);
    uint32_t palette[256] = {};
    palette[1] = 0xFF0000;
    palette[2] = 0x00FF00;
    palette[3] = 0x0000FF;
    host::setImagePalette(image, palette);
    HostImage* r = host::image(image);
    r->pixels[0] = 1;
    r->pixels[1] = 2;
    r->pixels[2] = 0;
    r->pixels[3] = 3;
    host::setImageMask(image, true);
    standin::clearScreen(0x1234);
    // 2 x 2 stretched to 4 x 4 at (-2, 10): the left half is off the canvas.
    host::drawImage(host::screenCanvas(), -2, 10, 4, 4, image, 0, 0, -1, -1);
    EXPECT_EQ(standin::screenPixel(0, 10), standin::rgb565(0x00FF00));
    EXPECT_EQ(standin::screenPixel(1, 11), standin::rgb565(0x00FF00));
    EXPECT_EQ(standin::screenPixel(0, 12), standin::rgb565(0x0000FF));
    EXPECT_EQ(standin::screenPixel(2, 10), 0x1234);
    // Index 0 is left out while the first option is on, drawn when it is off.
    host::drawImage(host::screenCanvas(), 100, 100, 2, 2, image, 0, 0, 2, 2);
    EXPECT_EQ(standin::screenPixel(100, 101), 0x1234);
    host::setImageMask(image, false);
    host::drawImage(host::screenCanvas(), 100, 100, 2, 2, image, 0, 0, 2, 2);
    EXPECT_EQ(standin::screenPixel(100, 101), 0);
    // Far outside, huge, or with a source outside the image: nothing written outside.
    host::drawImage(host::screenCanvas(), 300, 230, 65535, 65535, image, 0, 0, -1, -1);
    host::drawImage(host::screenCanvas(), -70000, -70000, 5, 5, image, 0, 0, 2, 2);
    host::drawImage(host::screenCanvas(), 10, 10, 30, 30, image, -5, -5, 50, 50);
    EXPECT_TRUE(standin::screenGuardsIntact());
    ASSERT_EQ(standin::state().draws.size(), 6u);
    EXPECT_EQ(standin::state().draws[0].dstX, -2);
    EXPECT_EQ(standin::state().draws[0].srcWidth, -1);
}

TEST_F(StandIn, ScreenLayoutsAddressTheSameRows) {
    for (const auto& [line, bottomUp] : {std::pair{320, false}, {333, false}, {320, true}, {400, true}}) {
        standin::setScreenLayout(line, bottomUp);
        const ScreenCanvas* c = host::screenCanvas();
        EXPECT_EQ(c->lineSize, (bottomUp ? -2 : 2) * line);
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(c->row0) + 239 * c->lineSize);
        row[319] = 77;
        EXPECT_EQ(standin::screenPixel(319, 239), 77);
        EXPECT_TRUE(standin::screenGuardsIntact());
        // One past the last row in memory (row 0 when bottom-up): caught.
        auto* last = reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(c->row0) + (bottomUp ? 0 : 239) * c->lineSize);
        last[320] = 1;
        EXPECT_FALSE(standin::screenGuardsIntact()) << line << " " << bottomUp;
    }
    standin::setScreenLayout(320, false);
}

}  // namespace

namespace {

// The stand-in host's brightness formula: the palette's own colours at 100,
// black at 0, white at 200, never darker at a higher brightness, brightness
// beyond 0 to 200 taken as its end; the same as the reference works out.
TEST(StandInBrightness, FormulaIsMonotoneFromBlackToWhite) {
    std::vector<uint32_t> colours = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x07F8E3};
    uint32_t seed = 5;
    for (int i = 0; i < 200; ++i) colours.push_back((seed = seed * 1664525u + 1013904223u) >> 8);
    for (const uint32_t rgb : colours) {
        SCOPED_TRACE(rgb);
        EXPECT_EQ(standin::screenColour(rgb, 100), standin::rgb565(rgb));
        EXPECT_EQ(standin::screenColour(rgb, 0), 0);
        EXPECT_EQ(standin::screenColour(rgb, 200), 0xFFFF);
        EXPECT_EQ(standin::screenColour(rgb, -5), standin::screenColour(rgb, 0));
        EXPECT_EQ(standin::screenColour(rgb, INT32_MAX), standin::screenColour(rgb, 200));
        for (int32_t b = 0; b <= 200; ++b) {
            const uint16_t now = standin::screenColour(rgb, b);
            ASSERT_EQ(now, reference::colourAtBrightness(rgb, b)) << b;
            if (b == 0) continue;
            const uint16_t darker = standin::screenColour(rgb, b - 1);
            ASSERT_TRUE((now >> 11) >= (darker >> 11) && ((now >> 5) & 63) >= ((darker >> 5) & 63) &&
                        (now & 31) >= (darker & 31))
                << b;
        }
    }
}

// The host's draw follows the screen's brightness as the runtime's does,
// rebuilding an image's table once after a change; matchScreenBrightness
// rebuilds a table only when the brightness it was built for is not the
// screen's.
TEST_F(StandIn, DrawAndMatchRebuildOnlyAfterABrightnessChange) {
    const ImageHandle image = host::createImage();
    host::setImageSize(image, 1, 1);
    host::image(image)->pixels[0] = 0;  // a new buffer's bytes are not known
    uint32_t palette[256] = {};
    palette[0] = 0x4080C0;
    standin::setBrightness(30);
    host::setImagePalette(image, palette);  // built during a fade
    const standin::ImageSlot* slot = standin::slot(image);
    EXPECT_EQ(host::image(image)->colours[0], standin::screenColour(0x4080C0, 30));
    const int64_t built = slot->colourBuilds;
    host::matchScreenBrightness(image);
    host::drawImage(host::screenCanvas(), 5, 5, 1, 1, image, 0, 0, 1, 1);
    EXPECT_EQ(slot->colourBuilds, built);
    EXPECT_EQ(standin::screenPixel(5, 5), standin::screenColour(0x4080C0, 30));
    standin::setBrightness(170);
    host::drawImage(host::screenCanvas(), 5, 5, 1, 1, image, 0, 0, 1, 1);
    host::drawImage(host::screenCanvas(), 6, 5, 1, 1, image, 0, 0, 1, 1);
    EXPECT_EQ(slot->colourBuilds, built + 1);
    EXPECT_EQ(standin::screenPixel(6, 5), standin::screenColour(0x4080C0, 170));
    standin::setBrightness(100);
    host::matchScreenBrightness(image);
    host::matchScreenBrightness(image);
    EXPECT_EQ(slot->colourBuilds, built + 2);
    EXPECT_EQ(host::image(image)->colours[0], standin::rgb565(0x4080C0));
    host::matchScreenBrightness(ImageHandle{999});  // no such image: nothing
}

}  // namespace
