// The floor pass: held bit for bit against the literal reference over many
// random settings, and the worked examples of the view.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <span>

#include "plugin/exports.h"
#include "core/numeric.h"
#include "core/state.h"
#include "plugin/commands.h"
#include "plugin/compose.h"
#include "reference/floor_reference.h"
#include "support/fixture.h"
#include "view/view.h"

using quillory::viewSettings;
using testing_support::PluginTest;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float pick(std::mt19937& random, std::initializer_list<float> values) {
    return *(values.begin() + random() % values.size());
}

class Floor : public PluginTest {
protected:
    uint32_t seed = 1;
    uint32_t next() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }

    ImageHandle makeImage(int32_t w, int32_t h) {
        const ImageHandle image = host::createImage();
        host::setImageSize(image, w, h);
        uint32_t palette[256];
        for (auto& p : palette) p = next();
        host::setImagePalette(image, palette);
        HostImage* record = host::image(image);
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i) record->pixels[i] = uint8_t(next());
        return image;
    }

    // A map texture of w x h pixels, installed as load_map_to_texture leaves it.
    void installTexture(int32_t w, int32_t h) {
        quillory::destroyImage(quillory::mapTexture.texture);
        quillory::mapTexture.widthPixels = w;
        quillory::mapTexture.heightPixels = h;
        quillory::mapTexture.texture = makeImage(w, h);
    }

    void installBackground(int32_t w, int32_t h) {
        quillory::destroyImage(quillory::backgroundImage);
        quillory::backgroundImage = makeImage(w, h);
        quillory::panorama.width = w;
        quillory::panorama.pixelsPerDegree = quillory::toFloat32(w / 360.0);
    }

    // The camera focus comes out as (x, y) whatever the scroll.
    void placeCamera(int32_t x, int32_t y, int32_t scrollX = 0, int32_t scrollY = 0) {
        standin::Character& hero = standin::hero();
        hero.record.x = 0;
        hero.record.y = 0;
        standin::setScroll(scrollX, scrollY);
        hero.moveX = int32_t(int64_t(x) - 8);
        hero.moveY = int32_t(int64_t(y) - 16);
    }

    const HostImage& texture() { return *host::image(quillory::mapTexture.texture); }
    uint16_t texel(int32_t u, int32_t v) { return texture().colours[texture().pixels[v * texture().width + u]]; }

    // drawFloor and the reference on the same scene; every pixel compared.
    // With a brightness, the reference reads colour tables it works out from
    // the images' palettes at that brightness.
    void expectMatchesReference(const std::string& what, std::optional<int32_t> brightness = std::nullopt) {
        std::vector<uint16_t> before(size_t(kScreenWidth) * kScreenHeight);
        for (auto& p : before) p = uint16_t(next());
        for (int32_t y = 0; y < kScreenHeight; ++y)
            for (int32_t x = 0; x < kScreenWidth; ++x) {
                auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(host::screenCanvas()->row0) +
                                                        int64_t(y) * host::screenCanvas()->lineSize);
                row[x] = before[size_t(y) * kScreenWidth + size_t(x)];
            }
        const quillory::FrameView frame = quillory::currentFrameView();
        quillory::drawFloor(frame);

        reference::FloorScene scene;
        scene.settings = viewSettings;
        scene.panorama = quillory::panorama;
        scene.sine = frame.sine;
        scene.cosine = frame.cosine;
        scene.cameraX = frame.cameraX;
        scene.cameraY = frame.cameraY;
        scene.map = host::image(quillory::mapTexture.texture);
        scene.w = quillory::mapTexture.widthPixels;
        scene.h = quillory::mapTexture.heightPixels;
        const bool wrapsBoth = viewSettings.wrapping && viewSettings.wrapAxes == quillory::WrapAxes::Both;
        scene.boundary = wrapsBoth ? nullptr : host::image(quillory::boundaryTexture);
        scene.background = host::image(quillory::backgroundImage);
        HostImage faded[3];
        uint16_t fadedColours[3][256];
        const HostImage** images[3] = {&scene.map, &scene.boundary, &scene.background};
        for (int i = 0; i < 3 && brightness; ++i) {
            if (*images[i] == nullptr) continue;
            faded[i] = **images[i];
            for (int c = 0; c < 256; ++c) fadedColours[i][c] = reference::colourAtBrightness(faded[i].palette[c], *brightness);
            faded[i].colours = fadedColours[i];
            *images[i] = &faded[i];
        }
        // The fog's colour as the stand-in's table shows it at that brightness.
        scene.fog = viewSettings.fogOn;
        scene.fogBegin = double(viewSettings.fogBegin);
        scene.fogFull = double(viewSettings.fogFull);
        const auto channel = [](int32_t c) { return uint32_t(std::clamp(c, 0, 255)); };
        scene.fogColour = reference::colourAtBrightness(
            channel(viewSettings.fogRed) << 16 | channel(viewSettings.fogGreen) << 8 | channel(viewSettings.fogBlue),
            brightness.value_or(standin::kNormalBrightness));
        reference::drawFloor(scene, before);

        const std::vector<uint16_t> after = standin::screenPixels();
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] != before[i]) {
                ADD_FAILURE() << what << ": first difference at column " << i % kScreenWidth << ", row "
                              << i / kScreenWidth << ": " << after[i] << " instead of " << before[i];
                return;
            }
        }
        ASSERT_TRUE(standin::screenGuardsIntact()) << what;
    }

    // `samples`: floorSamples settings taken in turn, one a round (none: the
    // default). `oneAxis`: every scene wraps along one axis, from a generator
    // of its own; the vector paths leave all of its rows to the row loops.
    // With `fog`, every scene also has fog (from a generator of its own, so
    // that the scenes are those of the plain rounds) at a random brightness.
    void expectRandomScenesMatch(const std::string& path, std::span<const int32_t> samples = {}, int rounds = 600,
                                 bool oneAxis = false, bool fog = false) {
        std::mt19937 random(2024);
        std::mt19937 axes(99);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int round = 0; round < rounds; ++round) {
            viewSettings = quillory::ViewSettings{};
            quillory::ViewSettings& v = viewSettings;
            const bool extreme = random() % 6 == 0;
            v.wrapping = random() % 2;
            v.usingBackground = random() % 3 != 0;
            v.angle = random() % 4 == 0 ? float(random() % 5 * 90) : unit(random) * 360.0f;
            v.zValue = extreme ? pick(random, {kInf, kNaN, 0, -90, 1e30f, 1e-30f}) : 10 + unit(random) * 200;
            v.textureScaleX = extreme && random() % 2 ? pick(random, {0, -260, 1e-30f, kInf}) : 50 + unit(random) * 400;
            v.textureScaleY = random() % 3 == 0 ? v.textureScaleX : 50 + unit(random) * 400;
            v.horizonRow = extreme ? pick(random, {-50, -1, 0, 239, 240, 241, 300}) : int32_t(random() % 200);
            v.horizonOffset = int32_t(random() % 120) - 40;
            if (extreme && random() % 2) v.horizonOffset = -v.horizonRow - int32_t(random() % 30);  // L = 0 on a row
            if (extreme && random() % 4 == 0) v.horizonOffset = random() % 2 ? INT32_MAX : INT32_MIN;
            v.rotationalOffset = extreme && random() % 3 == 0 ? pick(random, {kInf, kNaN, -1e9f}) : unit(random) * 300;
            // The sky options from a generator of their own, so that the scenes above stay those of before.
            std::mt19937 sky{uint32_t(round)};
            v.skyTurnsWithFloor = sky() % 3 == 0;
            v.skyHorizonSet = sky() % 3 == 0;
            v.skyHorizonRow = sky() % 5 == 0 ? int32_t(pick(sky, {-1e9f, -300, 0, 1e9f})) : int32_t(sky() % 600) - 200;
            if (sky() % 8 == 0) v.skyHorizonRow = sky() % 2 ? INT32_MAX : INT32_MIN;
            if (!samples.empty()) v.floorSamples = samples[size_t(round) % samples.size()];
            std::optional<int32_t> brightness;
            if (fog) {
                std::mt19937 f{uint32_t(round) + 90001u};
                std::uniform_real_distribution<float> span(-200.0f, 1500.0f);
                v.fogOn = true;
                v.fogBegin = f() % 7 == 0 ? pick(f, {kInf, -kInf, kNaN, 0, -1e30f, 1e30f}) : span(f);
                v.fogFull = f() % 7 == 0 ? pick(f, {kInf, -kInf, kNaN, 0, -1e30f, 1e30f})
                            : f() % 5 == 0 ? v.fogBegin - span(f) / 4  // begin past full: a step
                                           : v.fogBegin + std::fabs(span(f));
                int32_t* channels[] = {&v.fogRed, &v.fogGreen, &v.fogBlue};
                for (int32_t* c : channels)
                    *c = f() % 9 == 0 ? int32_t(pick(f, {-1, 256, -1e9f, 1e9f})) : int32_t(f() % 256);
                brightness = f() % 3 == 0 ? int32_t(f() % 201) : 100;
                standin::setBrightness(*brightness);
            }

            const int32_t w = 16 * (1 + int32_t(random() % 45)), h = 16 * (1 + int32_t(random() % 35));
            installTexture(w, h);
            const int64_t far = extreme ? 3000000000LL : 2000;
            int64_t cx = int64_t(random() % (2 * far)) - far + w / 2, cy = int64_t(random() % (2 * far)) - far + h / 2;
            switch (random() % 8) {
                case 0:  // on the wrap seam or the map's edge
                    cx = int64_t(pick(random, {0, 1, -1, 16})) + int64_t(w) * int64_t(random() % 5 - 2);
                    cy = int64_t(pick(random, {0, 1, -1, 16})) + int64_t(h) * int64_t(random() % 5 - 2);
                    break;
                case 1: {  // about where the fast loops give way to the guarded ones (2^29)
                    const int64_t edge = (int64_t(1) << 29) - int64_t(random() % 4000);
                    cx = random() % 2 ? edge : -edge;
                    cy = random() % 2 ? int64_t(random() % 1000) : -edge;
                    break;
                }
                default: break;
            }
            placeCamera(int32_t(std::clamp<int64_t>(cx, INT32_MIN + 100, INT32_MAX - 100)),
                        int32_t(std::clamp<int64_t>(cy, INT32_MIN + 100, INT32_MAX - 100)),
                        int32_t(random() % 20000) - 10000, int32_t(random() % 20000) - 10000);

            quillory::destroyImage(quillory::boundaryTexture);
            if (random() % 4 != 0) quillory::boundaryTexture = makeImage(16, 16);
            quillory::destroyImage(quillory::backgroundImage);
            quillory::panorama.width = -1;
            quillory::panorama.pixelsPerDegree = -1;
            if (random() % 3 != 0) installBackground(1 + int32_t(random() % 800), int32_t(random() % 300));
            if (random() % 20 == 0) quillory::panorama.width = 0;  // a background whose load failed

            const int32_t line = random() % 2 ? kScreenWidth : kScreenWidth + 1 + int32_t(random() % 40);
            standin::setScreenLayout(line, random() % 2);
            if (oneAxis) {
                v.wrapping = true;
                v.wrapAxes = axes() % 2 ? quillory::WrapAxes::Horizontal : quillory::WrapAxes::Vertical;
            }
            const std::string what = path + " round " + std::to_string(round) + " samples " +
                                     std::to_string(v.floorSamples) +
                                     (oneAxis ? v.wrapAxes == quillory::WrapAxes::Horizontal ? " horizontal" : " vertical"
                                              : "");
            expectMatchesReference(what, brightness);
            if (HasFailure()) return;
            if (oneAxis && v.horizonRow < kScreenHeight) {
                const int32_t floorRows = kScreenHeight - (v.horizonRow < 0 ? 0 : v.horizonRow);
                ASSERT_EQ(quillory::frameScratch.floorRowLoopRows, floorRows) << what << ": rows left to the row loops";
            }
        }
    }
};


// Every floor path this CPU runs, each over the same random scenes: rows
// that cross the map's edge, the wrap seam, positions near and beyond the
// range where the fast loops apply, non-finite settings, odd screen layouts.
TEST_F(Floor, EveryPathMatchesTheLiteralReferenceBitForBit) {
    for (quillory::FloorPath path : {quillory::FloorPath::Scalar, quillory::FloorPath::Sse2, quillory::FloorPath::Avx2}) {
        if (!quillory::floorPathAvailable(path)) {
            std::cout << "floor path " << quillory::floorPathName(path) << ": not run, this CPU lacks it\n";
            RecordProperty(std::string("skipped_") + quillory::floorPathName(path), "not available");
            continue;
        }
        quillory::setFloorPath(path);
        ASSERT_EQ(quillory::floorPath(), path);
        expectRandomScenesMatch(quillory::floorPathName(path));
        quillory::setFloorPath(quillory::FloorPath::Automatic);
        if (HasFailure()) return;
    }
}

// The smoothed floor (set_floor_samples 2 and 4; other values draw the plain
// floor) on every path over the same kind of random scenes: each sample row
// as the plain floor's rules give it, wrapping on and off, with and without
// the boundary tile, the mean of each channel as the reference works it out;
// and so with fog.
TEST_F(Floor, SmoothedFloorOnEveryPathMatchesTheLiteralReference) {
    constexpr int32_t kSamples[] = {2, 4, 2, 4, 3, 2, 4, 0};
    for (quillory::FloorPath path : {quillory::FloorPath::Scalar, quillory::FloorPath::Sse2, quillory::FloorPath::Avx2}) {
        if (!quillory::floorPathAvailable(path)) continue;
        quillory::setFloorPath(path);
        expectRandomScenesMatch(std::string(quillory::floorPathName(path)) + " smoothed", kSamples, 100);
        // With fog: each sample row fogged by its own distance, then the mean.
        expectRandomScenesMatch(std::string(quillory::floorPathName(path)) + " smoothed, fog", kSamples, 100, false, true);
        quillory::setFloorPath(quillory::FloorPath::Automatic);
        if (HasFailure()) return;
    }
}

// Distance fog on every path over the same kinds of scene: each row's
// colours blended by its own distance, the boundary tile and the black
// outside the map too, at random brightnesses, with begin and full in any
// order, infinite or not a number, and colour channels out of range.
TEST_F(Floor, FogMatchesTheLiteralReferenceOnEveryPath) {
    for (quillory::FloorPath path : {quillory::FloorPath::Scalar, quillory::FloorPath::Sse2, quillory::FloorPath::Avx2}) {
        if (!quillory::floorPathAvailable(path)) continue;
        quillory::setFloorPath(path);
        expectRandomScenesMatch(std::string("fog ") + quillory::floorPathName(path), {}, 600, false, true);
        quillory::setFloorPath(quillory::FloorPath::Automatic);
        if (HasFailure()) return;
    }
}

// Wrapping along one axis, on every path over random scenes as above: the
// vector paths leave every row of such a frame to the row loops, and the
// pixels are the reference's; beside it, a frame wrapping both ways on a
// vector path shows that path drawing its rows.
TEST_F(Floor, OneAxisWrappingMatchesTheReferenceOnEveryPath) {
    for (quillory::FloorPath path : {quillory::FloorPath::Scalar, quillory::FloorPath::Sse2, quillory::FloorPath::Avx2}) {
        if (!quillory::floorPathAvailable(path)) continue;
        quillory::setFloorPath(path);
        expectRandomScenesMatch(quillory::floorPathName(path), {}, 600, true);
        expectRandomScenesMatch(std::string(quillory::floorPathName(path)) + " fog", {}, 200, true, true);
        if (path != quillory::FloorPath::Scalar) {
            viewSettings = quillory::ViewSettings{};
            viewSettings.wrapping = true;
            installTexture(640, 480);
            placeCamera(320, 240);
            standin::setScreenLayout(kScreenWidth, false);
            quillory::drawFloor(quillory::currentFrameView());
            EXPECT_LT(quillory::frameScratch.floorRowLoopRows, kScreenHeight - viewSettings.horizonRow)
                << quillory::floorPathName(path) << ": wrapping both ways, the vector path draws rows";
        }
        quillory::setFloorPath(quillory::FloorPath::Automatic);
        if (HasFailure()) return;
    }
}

// The floor's first row (the farthest) of a fine checkerboard, black and
// white map pixels in turn, at the default settings (1.2 map pixels a
// column): as the view turns by 0.1 degree the plain floor's columns land on
// other squares and the row changes wholesale; the smoothed rows change far
// less (by about one over the square root of the samples, as a mean of
// samples that fall on squares all but at random does). The measure: the
// row's mean absolute difference between two angles 0.1 degree apart, red,
// green and blue (5, 6 and 5 bits) summed, over ten such pairs from 30 to 31
// degrees.
TEST_F(Floor, SmoothedFarRowChangesFarLessWhenTheViewTurnsALittle) {
    struct Case {
        int32_t samples;
        double mostOfPlain;  // its measure is below this fraction of the plain row's
    };
    const Case cases[] = {{2, 0.6}, {4, 0.3}};
    installTexture(1024, 1024);
    HostImage& map = *host::image(quillory::mapTexture.texture);
    const uint32_t palette[256] = {0x000000, 0xFFFFFF};
    host::setImagePalette(quillory::mapTexture.texture, palette);
    for (int32_t v = 0; v < 1024; ++v)
        for (int32_t u = 0; u < 1024; ++u) map.pixels[v * 1024 + u] = uint8_t((u + v) & 1);
    placeCamera(512, 600);  // the whole row inside the map
    const int32_t row = viewSettings.horizonRow;
    auto rowAt = [&](float angle, int32_t samples) {
        viewSettings.angle = angle;
        viewSettings.floorSamples = samples;
        quillory::drawFloor(quillory::currentFrameView());
        std::vector<uint16_t> pixels(kScreenWidth);
        for (int32_t x = 0; x < kScreenWidth; ++x) pixels[size_t(x)] = standin::screenPixel(x, row);
        return pixels;
    };
    auto change = [&](int32_t samples) {
        double sum = 0;
        for (int pair = 0; pair < 10; ++pair) {
            const std::vector<uint16_t> a = rowAt(30.0f + 0.1f * float(pair), samples);
            const std::vector<uint16_t> b = rowAt(30.1f + 0.1f * float(pair), samples);
            for (int32_t x = 0; x < kScreenWidth; ++x) {
                const int32_t p = a[size_t(x)], q = b[size_t(x)];
                sum += std::abs((p >> 11) - (q >> 11)) + std::abs(((p >> 5) & 63) - ((q >> 5) & 63)) +
                       std::abs((p & 31) - (q & 31));
            }
        }
        return sum / (10.0 * kScreenWidth);
    };
    const double plain = change(1);
    EXPECT_GT(plain, 40.0) << "the plain row should shimmer here (125 is every column flipping)";
    for (const Case& c : cases) {
        const double smoothed = change(c.samples);
        std::cout << "samples " << c.samples << " x " << c.samples << ": " << smoothed << ", plain: " << plain << "\n";
        EXPECT_LT(smoothed, c.mostOfPlain * plain) << "samples " << c.samples;
    }
}

// Maps about as wide or tall as the vector paths take (floorpass::kVectorMapSide,
// 32767) and beyond, where they give way to the row loops: every path, the
// camera near the far corner so that the texel offsets are the largest.
TEST_F(Floor, MapsAtTheVectorPathsSideLimitMatchTheReference) {
    struct Case {
        int32_t w, h;
    };
    const Case cases[] = {{32752, 16}, {32767, 17}, {32768, 16}, {16, 32768}, {32784, 32}};
    for (quillory::FloorPath path : {quillory::FloorPath::Scalar, quillory::FloorPath::Sse2, quillory::FloorPath::Avx2}) {
        if (!quillory::floorPathAvailable(path)) continue;
        quillory::setFloorPath(path);
        using quillory::WrapAxes;
        struct Wrapping {
            bool on;
            WrapAxes axes;
        };
        for (const Case& c : cases)
            for (const Wrapping wrapping : {Wrapping{false, WrapAxes::Both}, Wrapping{true, WrapAxes::Both},
                                            Wrapping{true, WrapAxes::Horizontal}, Wrapping{true, WrapAxes::Vertical}})
                for (const float angle : {0.0f, 90.0f, 37.0f, 200.0f}) {
                    viewSettings = quillory::ViewSettings{};
                    viewSettings.wrapping = wrapping.on;
                    viewSettings.wrapAxes = wrapping.axes;
                    viewSettings.angle = angle;
                    installTexture(c.w, c.h);
                    quillory::destroyImage(quillory::boundaryTexture);
                    quillory::boundaryTexture = makeImage(16, 16);
                    placeCamera(c.w - 40, c.h - 8);
                    expectMatchesReference(std::string(quillory::floorPathName(path)) + " " + std::to_string(c.w) +
                                           " x " + std::to_string(c.h) +
                                           (!wrapping.on                            ? " edge"
                                            : wrapping.axes == WrapAxes::Horizontal ? " wrap horizontal"
                                            : wrapping.axes == WrapAxes::Vertical   ? " wrap vertical"
                                                                                    : " wrap") +
                                           " angle " + std::to_string(angle));
                    if (HasFailure()) break;
                }
        quillory::setFloorPath(quillory::FloorPath::Automatic);
        if (HasFailure()) return;
    }
}

// Fades: the colour tables are built at one brightness (a load during a
// fade) and frames drawn at others, on every path. Each frame shows the
// colours of the screen's brightness then, as the reference works them out
// from the palettes; a table is rebuilt once for each change of brightness,
// and only when the frame reads it.
TEST_F(Floor, FadesShowTheScreensBrightnessOnEveryPath) {
    auto builds = [](ImageHandle image) {
        const standin::ImageSlot* s = standin::slot(image);
        return s != nullptr ? s->colourBuilds : -1;
    };
    for (quillory::FloorPath path : {quillory::FloorPath::Scalar, quillory::FloorPath::Sse2, quillory::FloorPath::Avx2}) {
        if (!quillory::floorPathAvailable(path)) continue;
        quillory::setFloorPath(path);
        std::mt19937 random(77);
        for (int round = 0; round < 25; ++round) {
            viewSettings = quillory::ViewSettings{};
            quillory::ViewSettings& v = viewSettings;
            v.wrapping = random() % 2;
            v.usingBackground = random() % 3 != 0;
            v.angle = float(random() % 3600) / 10.0f;
            v.horizonRow = int32_t(random() % 120);
            standin::setBrightness(int32_t(random() % 201));  // the images are made during a fade
            const int32_t w = 16 * (5 + int32_t(random() % 30)), h = 16 * (5 + int32_t(random() % 20));
            installTexture(w, h);
            quillory::destroyImage(quillory::boundaryTexture);
            quillory::boundaryTexture = makeImage(16, 16);
            installBackground(100 + int32_t(random() % 600), 150);
            placeCamera(int32_t(random() % uint32_t(w)), int32_t(random() % uint32_t(h)));
            const int32_t first = int32_t(random() % 201);
            for (const int32_t level : {first, first, 0, 0, 200, int32_t(random() % 201), 100, 100}) {
                const std::string what = std::string(quillory::floorPathName(path)) + " round " +
                                         std::to_string(round) + " brightness " + std::to_string(level);
                const ImageHandle read[] = {quillory::mapTexture.texture,
                                            v.wrapping ? ImageHandle{} : quillory::boundaryTexture,
                                            v.usingBackground && v.horizonRow > 0 ? quillory::backgroundImage
                                                                                  : ImageHandle{}};
                const ImageHandle all[] = {quillory::mapTexture.texture, quillory::boundaryTexture, quillory::backgroundImage};
                int64_t before[3], expected[3];
                for (int i = 0; i < 3; ++i) {
                    before[i] = builds(all[i]);
                    const bool isRead = std::find(std::begin(read), std::end(read), all[i]) != std::end(read);
                    expected[i] = before[i] + (isRead && standin::slot(all[i])->brightness != level ? 1 : 0);
                }
                standin::setBrightness(level);
                expectMatchesReference(what, level);
                for (int i = 0; i < 3; ++i) EXPECT_EQ(builds(all[i]), expected[i]) << what << ", image " << i;
                if (HasFailure()) return;
            }
        }
        quillory::setFloorPath(quillory::FloorPath::Automatic);
    }
}

// The non-wrapping path's steps are 32-bit floats; a compiler that drops
// the rounding (GCC 12's SLP vectorizer at -O2) fails this.
TEST_F(Floor, StepsWithoutWrappingAreRoundedToFloat) {
    for (int a = 0; a < 3600; ++a) {
        const quillory::FrameView frame = quillory::makeFrameView(float(a) / 10.0f, 160, 120, 0, 0);
        const quillory::SineCosine sc = {frame.sine, frame.cosine};
        for (int32_t r : {50, 54, 120, 239}) {
            const quillory::FloorRow q = quillory::floorRowQuantities(r, frame, false);
            const double k = (90.0 * 260.0 / double(r + 25)) / 260.0;
            ASSERT_EQ(q.dX, double(float((-double(sc.sine)) * k))) << a << " " << r;
            ASSERT_EQ(q.dY, double(float(k * double(sc.cosine)))) << a << " " << r;
        }
    }
}

TEST(FrameEntry, SineAndCosineOfTheViewAngle) {
    struct Case {
        float angle;
        float sine, cosine;
    };
    const Case exact[] = {{0, 0.0f, 1.0f}, {270, -1.0f, float(std::cos(270 * 0.0174532925))},
                          {90, 1.0f, float(std::cos(90 * 0.0174532925))}, {360, float(std::sin(360 * 0.0174532925)), 1.0f}};
    for (const Case& c : exact) {
        const quillory::SineCosine sc = quillory::frameSineCosine(c.angle);
        EXPECT_EQ(sc.sine, c.sine) << c.angle;
        EXPECT_EQ(sc.cosine, c.cosine) << c.angle;
    }
    EXPECT_LT(quillory::frameSineCosine(270).cosine, -5.3e-9f);
    EXPECT_GT(quillory::frameSineCosine(270).cosine, -5.5e-9f);
    EXPECT_NEAR(quillory::frameSineCosine(360).sine, -7.2e-9f, 0.1e-9f);
    EXPECT_NEAR(quillory::frameSineCosine(90).cosine, 1.8e-9f, 0.1e-9f);
}

TEST_F(Floor, CameraIsTheHeroPlusTheScrollInWholePixels) {
    standin::Character& hero = standin::hero();
    hero.record.x = 21;
    hero.record.y = 5;
    hero.moveX = 8;
    hero.moveY = 15;
    standin::setScroll(3200, -17);
    ASSERT_EQ(host::screenX(host::hero()), 152);
    ASSERT_EQ(host::screenY(host::hero()), 112);
    const quillory::FrameView frame = quillory::currentFrameView();
    EXPECT_EQ(frame.cameraX, 352.0f);
    EXPECT_EQ(frame.cameraY, 111.0f);
    EXPECT_EQ(frame.scrollX, 200);
    EXPECT_EQ(frame.scrollY, -1);
}

TEST_F(Floor, OnlyTheConfiguredPictureWhileEnabledDraws) {
    installTexture(640, 480);
    standin::clearScreen(0x4321);
    comment("@set_mode7_picture_id 3");
    EXPECT_TRUE(drawPicture(3));  // not enabled yet
    comment("@init_mode7 true");
    EXPECT_TRUE(drawPicture(1));  // another picture
    EXPECT_EQ(standin::screenPixel(100, 100), 0x4321);
    EXPECT_TRUE(drawPicture(3));
    EXPECT_NE(standin::screenPixel(100, 100), 0x4321);
}

// Row 65 at the default settings: L 90, D 260, k 1.
struct RowCase {
    const char* what;
    bool wrapping;
    int32_t cameraX;
    float rotationalOffset;
    int32_t expectedU;   // every column of the row shows map column u, or -1 for the boundary tile
    int32_t boundaryU;   // its column in the boundary tile
};

TEST_F(Floor, RowAtUnitScaleShowsTheWorkedColumns) {
    const RowCase cases[] = {
        {"camera 320: map column 480, both paths", false, 320, 100, 480, 0},
        {"same with wrapping", true, 320, 100, 480, 0},
        {"camera 500: beyond the map, boundary column 4", false, 500, 100, -1, 4},
        {"camera 500 wrapping: column 660 mod 640", true, 500, 100, 20, 0},
        {"wrapping X = -0.5: column 639", true, 0, 260.5f, 639, 0},
        {"wrapping X = -639: column 1", true, 0, 899, 1, 0},
        {"wrapping X = -700: column 580", true, 0, 960, 580, 0},
        {"X = 639: the last column is shown", false, 479, 100, 639, 0},
        {"X = 638.9 inside", false, 479, 100.1f, 638, 0},
        {"X = 640: boundary column 0", false, 480, 100, -1, 0},
        {"X = -0.5: boundary column 15", false, 0, 260.5f, -1, 15},
        {"X = -1.5: boundary column 14", false, 0, 261.5f, -1, 14},
        {"X = -16.2: boundary column 15", false, 0, 276.2f, -1, 15},
    };
    installTexture(640, 480);
    quillory::boundaryTexture = makeImage(16, 16);
    const HostImage& tile = *host::image(quillory::boundaryTexture);
    viewSettings.angle = 0;
    for (const RowCase& c : cases) {
        viewSettings.wrapping = c.wrapping;
        viewSettings.rotationalOffset = c.rotationalOffset;
        placeCamera(c.cameraX, 240);
        quillory::drawFloor(quillory::currentFrameView());
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            const int32_t v = 74 + x;  // the map row under column x
            const uint16_t expected = c.expectedU >= 0
                                          ? texel(c.expectedU, v % 480)
                                          : tile.colours[tile.pixels[(v & 15) * 16 + c.boundaryU]];
            ASSERT_EQ(standin::screenPixel(x, 65), expected) << c.what << ", column " << x;
        }
    }
}

// Row 65 at the default settings and angle 0 (k 1) with one axis wrapping:
// column x shows the floor point (cameraX + 160, cameraY - 166 + x). Along
// the repeating axis the map repeats with its size; along the other, outside
// the map, the boundary tile at (X & 15, Y & 15).
TEST_F(Floor, OneAxisWrappingShowsTheWorkedTexels) {
    using quillory::WrapAxes;
    struct Case {
        const char* what;
        WrapAxes axes;
        int32_t cameraX, cameraY;
    };
    const Case cases[] = {
        {"horizontal, X 660: column 20, the rows as they are", WrapAxes::Horizontal, 500, 240},
        {"vertical, X 660: beyond the map, boundary column 4", WrapAxes::Vertical, 500, 240},
        {"horizontal, Y 334 to 653: below row 479 the boundary tile", WrapAxes::Horizontal, 320, 500},
        {"vertical, Y 334 to 653: rows 480 on are rows 0 on", WrapAxes::Vertical, 320, 500},
        {"horizontal, X -20, Y -186 to 133: column 620, above the map the tile", WrapAxes::Horizontal, -180, -20},
        {"vertical, X -20, Y -186 to 133: left of the map the tile", WrapAxes::Vertical, -180, -20},
        {"vertical, X 100, Y -186 to 133: rows -186 on are rows 294 on", WrapAxes::Vertical, -60, -20},
    };
    installTexture(640, 480);
    quillory::boundaryTexture = makeImage(16, 16);
    const HostImage& tile = *host::image(quillory::boundaryTexture);
    viewSettings.angle = 0;
    viewSettings.wrapping = true;
    for (const Case& c : cases) {
        viewSettings.wrapAxes = c.axes;
        placeCamera(c.cameraX, c.cameraY);
        quillory::drawFloor(quillory::currentFrameView());
        const bool columns = c.axes == WrapAxes::Horizontal;
        const int32_t X = c.cameraX + 160;
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            const int32_t Y = c.cameraY - 166 + x;
            const bool inside = columns ? Y >= 0 && Y < 480 : X >= 0 && X < 640;
            const int32_t u = columns ? ((X % 640) + 640) % 640 : X, v = columns ? Y : ((Y % 480) + 480) % 480;
            const uint16_t expected = inside ? texel(u, v) : tile.colours[tile.pixels[(Y & 15) * 16 + (X & 15)]];
            ASSERT_EQ(standin::screenPixel(x, 65), expected) << c.what << ", column " << x;
        }
    }
}

TEST_F(Floor, DefaultViewRowsSpanTheWorkedWidths) {
    const quillory::FrameView frame = quillory::makeFrameView(270, 300, 200, 0, 0);
    const quillory::FloorRow focus = quillory::floorRowQuantities(209, frame, false);
    EXPECT_NEAR(focus.x0 + 160 * focus.dX, 300.0, 1e-3);
    EXPECT_NEAR(focus.y0 + 160 * focus.dY, 194.0, 1e-3);  // about 6 map pixels above the focus
    EXPECT_NEAR(320 * std::hypot(quillory::floorRowQuantities(50, frame, false).dX,
                                 quillory::floorRowQuantities(50, frame, false).dY), 384, 1);
    EXPECT_NEAR(320 * std::hypot(quillory::floorRowQuantities(239, frame, false).dX,
                                 quillory::floorRowQuantities(239, frame, false).dY), 109, 1);
}

struct SkyCase {
    const char* what;
    bool usingBackground;
    int32_t backgroundWidth;  // 0: no background image
    float angle;
    int32_t horizonRow;
};

TEST_F(Floor, RowsAboveTheHorizon) {
    const SkyCase cases[] = {
        {"no background: black", true, 0, 270, 50},
        {"background off: left alone", false, 720, 270, 50},
        {"720 wide at 270: offset 540", true, 720, 270, 50},
        {"720 wide at 0: column x", true, 720, 0, 50},
        {"horizon 240: all rows sky", true, 720, 90, 240},
        {"horizon 300 without background: nothing drawn", false, 0, 270, 300},
        {"horizon 0: floor everywhere", true, 720, 270, 0},
    };
    installTexture(640, 480);
    for (const SkyCase& c : cases) {
        viewSettings.usingBackground = c.usingBackground;
        viewSettings.angle = c.angle;
        viewSettings.horizonRow = c.horizonRow;
        quillory::destroyImage(quillory::backgroundImage);
        quillory::panorama.width = -1;
        quillory::panorama.pixelsPerDegree = -1;
        if (c.backgroundWidth > 0) installBackground(c.backgroundWidth, 240);
        standin::clearScreen(0x7777);
        placeCamera(320, 240);
        const quillory::FrameView frame = quillory::currentFrameView();
        EXPECT_EQ(frame.cameraX, 320.0f) << c.what;
        quillory::drawFloor(frame);
        const HostImage* bg = host::image(quillory::backgroundImage);
        const int32_t off = bg != nullptr ? int32_t(quillory::panorama.pixelsPerDegree * c.angle) : 0;
        for (int32_t r = 0; r < std::min(c.horizonRow, kScreenHeight); ++r) {
            for (int32_t x : {0, 179, 180, 319}) {
                uint16_t expected = 0x7777;
                if (c.usingBackground)
                    expected = bg == nullptr ? 0 : bg->colours[bg->pixels[r * bg->width + (x + off) % bg->width]];
                ASSERT_EQ(standin::screenPixel(x, r), expected) << c.what << " row " << r << " column " << x;
            }
        }
        if (c.horizonRow == 300) {
            EXPECT_EQ(standin::screenPixel(5, 239), 0x7777);
        }
        if (c.horizonRow == 0) {
            EXPECT_NE(standin::screenPixel(5, 0), 0x7777);
        }
    }
    // The worked columns of the 720-wide panorama at 270.
    viewSettings.angle = 270;
    viewSettings.horizonRow = 50;
    EXPECT_EQ(int32_t(quillory::panorama.pixelsPerDegree * 270.0f), 540);
}

// A panorama of w columns and two rows, whose column c reads back from the
// screen: row 0 holds c's low byte, row 1 its high byte, each colour index
// its own colour whichever byte order the palette takes.
class TurningSky : public Floor {
protected:
    void installNumberedPanorama(int32_t w) {
        quillory::destroyImage(quillory::backgroundImage);
        const ImageHandle image = host::createImage();
        host::setImageSize(image, w, 2);
        uint32_t palette[256];
        for (uint32_t i = 0; i < 256; ++i) palette[i] = (i & 0xE0) << 16 | (i & 0x1C) << 11 | (i & 0x03) << 6;
        host::setImagePalette(image, palette);
        HostImage* record = host::image(image);
        for (int32_t c = 0; c < w; ++c) {
            record->pixels[c] = uint8_t(c & 0xFF);
            record->pixels[w + c] = uint8_t(c >> 8);
        }
        quillory::backgroundImage = image;
        quillory::panorama.width = w;
        quillory::panorama.pixelsPerDegree = quillory::toFloat32(w / 360.0);
        for (int i = 0; i < 256; ++i) index[record->colours[i]] = i;
        ASSERT_EQ(index.size(), 256u);
    }

    int32_t columnAt(int32_t x) {
        return index.at(standin::screenPixel(x, 0)) | index.at(standin::screenPixel(x, 1)) << 8;
    }

    // Where on the screen the panorama's columns begin: for each of the
    // columns `middle` - 20 to `middle` + 20 (running the way the screen's
    // columns run), the first screen column that shows it or one past it.
    std::vector<int32_t> columnEdges(int32_t middle, int32_t width) {
        const auto relative = [&](int32_t x) {
            int32_t d = ((columnAt(x) - middle) % width + width) % width;
            return d > width / 2 ? d - width : d;
        };
        const int32_t way = relative(kScreenWidth - 1) >= relative(0) ? 1 : -1;
        std::vector<int32_t> edges;
        for (int32_t c = -20; c <= 20; ++c) {
            int32_t x = 0;
            while (x < kScreenWidth && way * relative(x) < c) ++x;
            edges.push_back(x);
        }
        return edges;
    }

    std::map<uint16_t, int32_t> index;
};

struct TurnCase {
    const char* what;
    float zValue, scale, rotationalOffset;
    int32_t horizonRow, horizonOffset, width;
    float angle, turn;
    bool wrapping;
};

// Across a turn of a few degrees, the panorama column at the middle of the
// screen moves as far as the floor point under it on the horizon row: the
// point's place after the turn is its projection on that row, worked out
// from the row quantities the floor draws with.
TEST_F(TurningSky, MovesAsFarAsTheFloorsHorizonRow) {
    const TurnCase cases[] = {
        {"defaults, 720 wide", 90, 260, 100, 50, 25, 720, 270, 4, false},
        {"defaults, turning left", 90, 260, 100, 50, 25, 720, 270, -5, false},
        {"320 wide, wrapping", 90, 260, 100, 50, 25, 320, 10, 3, true},
        {"across 0 degrees", 90, 260, 100, 50, 25, 720, 358, 4, false},
        {"far horizon, small scale", 60, 150, 50, 20, 10, 1440, 123.5f, 6, false},
        {"high camera, big scale", 200, 500, 150, 100, 40, 2000, 45, -3, false},
        {"turn centre beyond the horizon row: the sky turns the other way", 90, 260, 400, 50, 25, 720, 200, 5, false},
        {"no turn centre", 90, 260, 0, 80, 0, 960, 300, 2.5f, false},
    };
    installTexture(640, 480);
    for (const TurnCase& c : cases) {
        viewSettings = quillory::ViewSettings{};
        viewSettings.zValue = c.zValue;
        viewSettings.textureScaleX = viewSettings.textureScaleY = c.scale;
        viewSettings.rotationalOffset = c.rotationalOffset;
        viewSettings.horizonRow = c.horizonRow;
        viewSettings.horizonOffset = c.horizonOffset;
        viewSettings.wrapping = c.wrapping;
        viewSettings.skyTurnsWithFloor = true;
        installNumberedPanorama(c.width);
        placeCamera(320, 240);

        viewSettings.angle = c.angle;
        const quillory::FrameView before = quillory::currentFrameView();
        quillory::drawFloor(before);
        const int32_t middle = columnAt(160);
        const std::vector<int32_t> from = columnEdges(middle, c.width);
        const quillory::FloorRow q0 = quillory::floorRowQuantities(c.horizonRow, before, c.wrapping);

        viewSettings.angle = quillory::normalizeAngle(double(c.angle) + double(c.turn));
        const quillory::FrameView after = quillory::currentFrameView();
        quillory::drawFloor(after);
        const std::vector<int32_t> to = columnEdges(middle, c.width);
        const quillory::FloorRow q1 = quillory::floorRowQuantities(c.horizonRow, after, c.wrapping);

        // The sky moves as one: its shift is that of every column edge, here
        // their mean (each edge is rounded to a whole screen column).
        double skyShift = 0;
        for (size_t i = 0; i < from.size(); ++i) {
            ASSERT_TRUE(from[i] > 0 && from[i] < kScreenWidth && to[i] > 0 && to[i] < kScreenWidth) << c.what;
            skyShift += double(from[i] - to[i]) / double(from.size());
        }
        // The floor point under the middle column, and where the turned
        // horizon row shows it (its projection on that row).
        const double px = q0.x0 + 160.0 * q0.dX, py = q0.y0 + 160.0 * q0.dY;
        const double x1 = ((px - q1.x0) * q1.dX + (py - q1.y0) * q1.dY) / (q1.dX * q1.dX + q1.dY * q1.dY);
        const double floorShift = 160.0 - x1;
        EXPECT_NEAR(skyShift, floorShift, 1.0) << c.what << ": sky " << skyShift << ", floor " << floorShift;
        // And it is a turn the eye can see: the shift is not nothing.
        EXPECT_GT(std::fabs(floorShift), 2.0) << c.what;
    }
}

// Without the option the sky keeps its speed of a pixel a panorama column;
// with settings where the horizon row does not move (or moves without
// bound), the option turns the panorama as without it.
TEST_F(TurningSky, FallsBackWhereTheHorizonRowHasNoSpeed) {
    struct Case {
        const char* what;
        bool turning;
        float zValue, rotationalOffset;
        int32_t horizonOffset;
    };
    const Case cases[] = {
        {"option off", false, 90, 100, 25},
        {"horizon row on the turn centre: speed 0", true, 90, 312, 25},  // D = 90 * 260 / 75 = 312
        {"zValue 0: no finite speed", true, 0, 100, 25},
        {"zValue NaN", true, kNaN, 100, 25},
        {"rotational offset infinite", true, 90, kInf, 25},
    };
    installTexture(640, 480);
    for (const Case& c : cases) {
        viewSettings = quillory::ViewSettings{};
        viewSettings.skyTurnsWithFloor = c.turning;
        viewSettings.zValue = c.zValue;
        viewSettings.rotationalOffset = c.rotationalOffset;
        viewSettings.horizonOffset = c.horizonOffset;
        viewSettings.angle = 100;
        installNumberedPanorama(720);
        placeCamera(320, 240);
        quillory::drawFloor(quillory::currentFrameView());
        for (int32_t x : {0, 1, 159, 160, 319}) EXPECT_EQ(columnAt(x), (200 + x) % 720) << c.what << " column " << x;
        ASSERT_TRUE(standin::screenGuardsIntact()) << c.what;
    }
}

struct SkyRowCase {
    const char* what;
    bool set;
    int32_t skyRow, horizonRow, height;
};

// Which panorama row each screen row above the horizon shows: r - horizonRow
// + ROW, black where that is no row of the image.
TEST_F(Floor, TheSkyHorizonRowPlacesThePanorama) {
    const SkyRowCase cases[] = {
        {"off: row r shows row r", false, 500, 50, 240},
        {"off, panorama shorter than the sky", false, 0, 120, 60},
        {"row 300 of a 480-high panorama at the horizon", true, 300, 50, 480},
        {"row 0 at the horizon: all black", true, 0, 50, 240},
        {"row 1 at the horizon: only the last sky row", true, 1, 50, 240},
        {"the image's last row just above the horizon", true, 480, 100, 480},
        {"past the image's bottom: black from the horizon up", true, 520, 100, 480},
        {"far past the bottom", true, INT32_MAX, 100, 480},
        {"far above the top", true, INT32_MIN, 100, 480},
        {"horizon below the screen", true, 200, 300, 240},
        {"horizon below the screen, far past the bottom", true, INT32_MAX, INT32_MAX, 240},
        {"negative row: black", true, -40, 60, 240},
    };
    installTexture(640, 480);
    for (const SkyRowCase& c : cases) {
        viewSettings = quillory::ViewSettings{};
        viewSettings.skyHorizonSet = c.set;
        viewSettings.skyHorizonRow = c.skyRow;
        viewSettings.horizonRow = c.horizonRow;
        viewSettings.angle = 0;
        installBackground(720, c.height);
        standin::clearScreen(0x7777);
        placeCamera(320, 240);
        quillory::drawFloor(quillory::currentFrameView());
        const HostImage& bg = *host::image(quillory::backgroundImage);
        for (int32_t r = 0; r < std::min(c.horizonRow, kScreenHeight); ++r) {
            const int64_t row = c.set ? int64_t(r) - c.horizonRow + c.skyRow : r;
            for (int32_t x : {0, 7, 160, 319}) {
                const uint16_t expected = row >= 0 && row < c.height ? bg.colours[bg.pixels[row * 720 + x]] : 0;
                ASSERT_EQ(standin::screenPixel(x, r), expected) << c.what << " row " << r << " column " << x;
            }
        }
        ASSERT_TRUE(standin::screenGuardsIntact()) << c.what;
    }
}

TEST_F(Floor, NothingIsDrawnWithoutAMapTexture) {
    standin::clearScreen(0x1111);
    comment("@init_mode7 1");
    placeCamera(40, 50);
    EXPECT_TRUE(drawPicture(1));
    EXPECT_EQ(standin::screenPixel(0, 0), 0x1111);
    EXPECT_EQ(standin::screenPixel(160, 200), 0x1111);
}

TEST_F(Floor, WithoutABoundaryTileOutsideIsBlack) {
    installTexture(32, 32);
    placeCamera(5000, 5000);
    viewSettings.horizonRow = 0;
    standin::clearScreen(0x2222);
    quillory::drawFloor(quillory::currentFrameView());
    EXPECT_EQ(standin::screenPixel(0, 0), 0);
    EXPECT_EQ(standin::screenPixel(319, 239), 0);
}

}  // namespace

namespace {

// The fog's rules against their literal statement (tests/reference): the
// weight over a table of distances, begin and full (in either order, infinite,
// not a number), and the blend over every screen colour at the weights that
// must give the colour itself and the fog colour.
TEST(FogRules, WeightsAndBlendsAreTheStatedOnes) {
    constexpr double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double d, begin, full;
        int32_t weight;
    };
    const Case cases[] = {{50, 100, 200, 0},     {100, 100, 200, 0},  {150, 100, 200, 128}, {199.9, 100, 200, 255},
                          {200, 100, 200, 256},  {1e300, 100, 200, 256}, {nan, 100, 200, 256}, {150, 200, 100, 256},
                          {99, 200, 100, 0},     {5, -inf, 10, 0},    {5, 0, inf, 0},       {inf, 0, inf, 256},
                          {5, nan, 10, 0},       {5, 0, nan, 0},      {-inf, 0, 10, 0},     {-5, -10, -1, 142}};
    for (const Case& c : cases) {
        EXPECT_EQ(quillory::fogWeight(c.d, c.begin, c.full), c.weight) << c.d << " " << c.begin << " " << c.full;
        EXPECT_EQ(reference::fogWeight(c.d, c.begin, c.full), c.weight) << c.d << " " << c.begin << " " << c.full;
    }
    for (uint32_t colour = 0; colour < 65536; ++colour) {
        const uint16_t fog = uint16_t(colour * 40503u);
        EXPECT_EQ(quillory::fogScreenColour(uint16_t(colour), fog, 0), colour);
        EXPECT_EQ(quillory::fogScreenColour(uint16_t(colour), fog, 256), fog);
        const int32_t w = int32_t(colour % 257);
        ASSERT_EQ(quillory::fogScreenColour(uint16_t(colour), fog, w), reference::fogged(uint16_t(colour), fog, w))
            << colour << " " << w;
    }
    // The per-channel tables give the same colours.
    for (const int32_t w : {0, 1, 77, 128, 255, 256})
        for (const uint16_t fog : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0x5A3C)}) {
            const quillory::FogScreenBlend blend(fog, w);
            for (uint32_t colour = 0; colour < 65536; ++colour)
                ASSERT_EQ(blend(uint16_t(colour)), quillory::fogScreenColour(uint16_t(colour), fog, w)) << colour;
        }
}

// The probe's verdict from the two pure colours' screen colours.
TEST(FogRules, PaletteOrderFromTheProbe) {
    using quillory::PaletteOrder;
    struct Case {
        uint16_t pureHigh, pureLow;
        PaletteOrder order;
    };
    const Case cases[] = {{0xF800, 0x001F, PaletteOrder::RedHigh}, {0x001F, 0xF800, PaletteOrder::RedLow},
                          {0x7800, 0x000F, PaletteOrder::RedHigh}, {0, 0, PaletteOrder::Unknown},
                          {0xFFFF, 0xFFFF, PaletteOrder::Unknown}, {0xF800, 0xF800, PaletteOrder::Unknown}};
    for (const Case& c : cases) EXPECT_EQ(quillory::orderFromProbe(c.pureHigh, c.pureLow), c.order) << c.pureHigh;
    EXPECT_EQ(quillory::paletteEntry(1, 2, 3, PaletteOrder::RedHigh), 0x010203u);
    EXPECT_EQ(quillory::paletteEntry(1, 2, 3, PaletteOrder::RedLow), 0x030201u);
}

}  // namespace
