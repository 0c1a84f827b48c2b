// set_background and set_boundary_texture.
#include "plugin/exports.h"
#include "core/state.h"
#include "support/fixture.h"
#include "support/world.h"
#include "view/view.h"

using quillory::viewSettings;
using testing_support::PluginTest;

namespace {

// Runs set_background and set_boundary_texture as comments and checks the images, the panorama
// values and the drawn pixels that result. The background comes from an image file, and its width
// sets the pixels per degree. The boundary texture is a 16 x 16 copy of one tile of the map
// texture, so loadMap has to run before that command can do anything. The tests read the plugin's
// globals directly and look up their handles with host::image, which gives null once an image is
// destroyed.
class Textures : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        testing_support::writeSyntheticChipset(folder, "Synth");
    }
    void loadMap() {
        standin::LcfMap map = testing_support::plainMap(8, 6, 0xFFFF, 0xFFFF);
        // The 48 cells get ids 5000 to 5047, one each, so that a copy taken from the wrong cell
        // can be told from the right one.
        for (size_t i = 0; i < map.lower.size(); ++i) map.lower[i] = uint16_t(5000 + i);
        testing_support::installMap(folder, 1, map, "Synth");
        comment("@load_map_to_texture");
    }
    std::vector<uint8_t> boundaryPixels() {
        const HostImage* b = host::image(quillory::boundaryTexture);
        // The 256 bytes are one tile of 16 x 16. The handle must be valid here, as the pointer is
        // used unchecked.
        return std::vector<uint8_t>(b->pixels, b->pixels + 256);
    }
    std::vector<uint8_t> mapTile(int column, int row) {
        const HostImage* t = host::image(quillory::mapTexture.texture);
        std::vector<uint8_t> out;
        // Rows are stepped by the texture's width, not the tile's: tile (3, 2) starts at pixel
        // column 48 of pixel row 32.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) out.push_back(t->pixels[(row * 16 + y) * t->width + column * 16 + x]);
        return out;
    }
};

TEST_F(Textures, BackgroundWidthGivesPixelsPerDegree) {
    // The expected value is the width divided by 360 degrees. The comparison is exact, so 640 is
    // divided in double and then narrowed to float, and the plugin's result has to round the same
    // way.
    const std::pair<int, float> cases[] = {{720, 2.0f}, {360, 1.0f}, {640, float(640 / 360.0)}};
    for (const auto& [width, perDegree] : cases) {
        testing_support::writePng(folder / "Panorama" / "sky.png", testing_support::syntheticImage(width, 100));
        EXPECT_FALSE(comment("@set_background \"Panorama/sky.png\""));
        EXPECT_EQ(quillory::panorama.width, width);
        EXPECT_EQ(quillory::panorama.pixelsPerDegree, perDegree);
        const HostImage* bg = host::image(quillory::backgroundImage);
        ASSERT_NE(bg, nullptr);
        EXPECT_FALSE(bg->maskIndexZero);
    }
}

TEST_F(Textures, SecondBackgroundReplacesTheFirst) {
    testing_support::writePng(folder / "a.png", testing_support::syntheticImage(360, 10));
    testing_support::writePng(folder / "b.png", testing_support::syntheticImage(720, 10));
    comment("@set_background a.png");
    const ImageHandle first = quillory::backgroundImage;
    comment("@set_background b.png");
    EXPECT_NE(quillory::backgroundImage, first);
    EXPECT_EQ(host::image(first), nullptr);
    // Exactly one image is destroyed, and it is the first: the old background is neither kept nor
    // released twice.
    ASSERT_EQ(standin::state().destroyed.size(), 1u);
    EXPECT_EQ(standin::state().destroyed[0], first.id);
    EXPECT_EQ(quillory::panorama.width, 720);
}

TEST_F(Textures, BackgroundThatFailsToLoadDrawsBlackSky) {
    loadMap();
    comment("@set_background \"Panorama/none.png\"");
    EXPECT_EQ(quillory::panorama.width, 0);
    EXPECT_EQ(quillory::panorama.pixelsPerDegree, 0.0f);
    EXPECT_FALSE(standin::state().diagnostics.empty());
    comment("@init_mode7 1");
    // The screen starts filled with a value other than 0, so reading 0 afterwards proves that the
    // sky was painted black and not just left alone.
    standin::clearScreen(0x5555);
    drawPicture(1);
    EXPECT_EQ(standin::screenPixel(10, 10), 0);
}

TEST_F(Textures, BoundaryTileIsACopyOfAMapTile) {
    loadMap();
    EXPECT_FALSE(comment("@set_boundary_texture 0, 0"));
    ASSERT_TRUE(quillory::boundaryTexture);
    EXPECT_EQ(boundaryPixels(), mapTile(0, 0));
    const ImageHandle image = quillory::boundaryTexture;
    const HostImage* b = host::image(image);
    EXPECT_EQ(b->width, 16);
    EXPECT_FALSE(b->maskIndexZero);
    EXPECT_EQ(b->palette[9], host::image(quillory::mapTexture.texture)->palette[9]);
    comment("@set_boundary_texture 3, 2");
    EXPECT_EQ(quillory::boundaryTexture, image);  // the same image, the new tile
    EXPECT_EQ(boundaryPixels(), mapTile(3, 2));
}

TEST_F(Textures, BoundaryCommandsThatDoNothing) {
    EXPECT_FALSE(comment("@set_boundary_texture 0, 0"));  // no map texture yet
    EXPECT_FALSE(quillory::boundaryTexture);
    loadMap();
    // The map is 8 x 6, so columns run 0 to 7 and rows 0 to 5. The list has too few and too many
    // parameters, a negative column, the first column and row past the edge, and a number too
    // large for int32_t.
    for (const char* c : {"@set_boundary_texture 1", "@set_boundary_texture 1, 1, 1", "@set_boundary_texture -1, 0",
                          "@set_boundary_texture 8, 0", "@set_boundary_texture 0, 6",
                          "@set_boundary_texture 1e10, 0"}) {
        EXPECT_FALSE(comment(c)) << c;
        EXPECT_FALSE(quillory::boundaryTexture) << c;
    }
    // The last tile inside the map is accepted, which shows that the refusals above came from
    // their parameters.
    comment("@set_boundary_texture 7, 5");
    EXPECT_TRUE(quillory::boundaryTexture);
}

TEST_F(Textures, AfterANewGameBothAreGone) {
    loadMap();
    testing_support::writePng(folder / "sky.png", testing_support::syntheticImage(360, 240));
    comment("@set_background sky.png");
    comment("@set_boundary_texture 1, 1");
    onNewGame();
    EXPECT_FALSE(quillory::boundaryTexture);
    EXPECT_FALSE(quillory::backgroundImage);
    loadMap();
    comment("@init_mode7 1");
    // With the hero this far out, the pixel at the screen's middle shows floor beyond the map,
    // where a boundary tile left over from the old game would appear.
    standin::hero().record.x = 100;  // far outside the map
    standin::clearScreen(0x6666);
    drawPicture(1);
    EXPECT_EQ(standin::screenPixel(10, 10), 0);    // sky: black
    EXPECT_EQ(standin::screenPixel(160, 120), 0);  // no boundary tile: black
}

}  // namespace
