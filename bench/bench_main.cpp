// Benchmarks (opt-in; not run by the test command). Every kernel runs as
// repetitions of its own; at the end one table gives each kernel's median
// time and its ratio to the limit kernels measured in the same run:
//
//   floor     drawFloor on 8 views (20 x 15 and 500 x 500 tiles, angles 270
//             and 37, wrapping off and on), once per floor path this machine
//             runs, against
//               gather  the same view's texel bytes, their offsets found once
//               plain   the same texels through the colour table (PlainKernel)
//             and the wrapping views with one axis repeating (set_wrapping's
//             AXES), against plain and against wrapping both ways
//   smooth    drawFloor with set_floor_samples 2 and 4 on 4 of the floor's
//             views, once per floor path, against the plain floor pass of the
//             same view on the same path (expect about the samples' count),
//             and its time against a frame at 60 frames a second (16.7 ms)
//   fade      one colour table rebuilt for a new brightness (the stand-in
//             host's formula, 256 entries), and the floor pass of the default
//             view in a frame whose brightness changed, against the floor pass
//   fog       drawFloor with distance fog (set_fog true, 100, 400: every
//             row's weight in use, the rows past 400 full) on three views,
//             against the plain floor pass of the same view and path; and
//             with the fog colour changed every frame (every table made again)
//   sprites   drawSprites with n sprites, the view turning 30 degrees a frame,
//             against the floor pass of the default view
//   standing  drawSprites with the hero and 2000 standing tiles (upper
//             tiles chosen by set_upright_tiles, spread over a 100 x 100
//             map), the view turning 30 degrees a frame and 1 degree a
//             frame, against the floor pass of the default view
//   sheets    drawSprites with 1000 characters and add_sprite sheets of 8
//             rows (walking) against sheets of 1 row (rotating)
//   sky       drawFloor with every row above the horizon, panoramas 720,
//             320 and 100 pixels wide, against the same rows' indexes laid
//             out beforehand and put through the colour table; and the
//             same sky turning with the floor (set_sky_turn)
//   water     set_tile_animation's step (the drawn frames of one animation
//             step counted, the last repainting every water and animated
//             tile) on maps all water of 20 x 15 and 500 x 500 tiles and on
//             three maps of the test game, against the floor pass of the
//             same size's default view
//   texture   the map texture's build (paintMapTexture: a new texture, both
//             layers painted) of maps from 20 x 15 to 500 x 500 tiles,
//             against a new zeroed texture with a memcpy of every tile of
//             both layers into it (limit 1.5x); and load_map_to_texture of
//             500 x 500 tiles (the map file and the chipset read too), against
//             the same and a new zeroed texture (memset); and the build of
//             three maps of the test game (few distinct lower tiles, as real
//             maps have, where the synthetic maps have half of theirs random
//             autotiles) against the tile memcpy of their size
//   screen    the stand-in host's clearScreen and screenPixels, against a
//             memset and a memcpy of the screen
//   preview   the example scene (examples/example.scene, its 20 frames) as
//             quillory-preview runs it, with 1 and 4 writer threads, and its
//             frames, drawn beforehand, through the frame writer alone,
//             against the scene drawn with the frames dropped and every frame
//             written as PNG in turn on one thread (wall-clock time: the
//             writer's threads; 4 threads want 5 cores, e.g. taskset -c 8-12;
//             and the CPU time of all threads, against the same work's on one)
//   comments  a right comment (@rotate_right_by 5) with test play's report
//             before it: in a normal start, in test play checked before at
//             its place, and its check alone (what its first run adds),
//             against the plugin's onComment alone
//
// Options: those of Google Benchmark; --benchmark_repetitions defaults to 5.
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/exports.h"
#include "core/state.h"
#include "examples/example_game.h"
#include "maptexture/maptexture.h"
#include "plugin/compose.h"
#include "sprites/sprites.h"
#include "standin/lcf.h"
#include "standin/standin.h"
#include "harness/harness.h"
#include "tools/lint/test_play.h"
#include "view/view.h"

namespace {

uint32_t seed = 12345;
uint32_t next() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

ImageHandle randomImage(int32_t w, int32_t h) {
    const ImageHandle image = host::createImage();
    host::setImageSize(image, w, h);
    uint32_t palette[256];
    for (auto& p : palette) p = next();
    host::setImagePalette(image, palette);
    HostImage* r = host::image(image);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) r->pixels[i] = uint8_t(next());
    return image;
}

// ---- floor ----

struct View {
    int32_t tiles;   // 20 (20 x 15 tiles) or 500 (500 x 500)
    int32_t angle;
    bool wrapping;
};
const View kViews[] = {{20, 270, false}, {20, 270, true}, {20, 37, false}, {20, 37, true},
                       {500, 270, false}, {500, 270, true}, {500, 37, false}, {500, 37, true}};

std::string viewName(const View& v) {
    return std::string(v.tiles == 20 ? "20x15" : "500x500") + " " + std::to_string(v.angle) +
           (v.wrapping ? " wrap" : " edge");
}

// A map texture with the hero in its middle and a boundary tile, at the default settings.
void floorWorld(const View& view) {
    const int32_t widthTiles = view.tiles, heightTiles = view.tiles == 20 ? 15 : view.tiles;
    onNewGame();
    standin::resetHost();
    quillory::viewSettings = quillory::ViewSettings{};
    quillory::viewSettings.angle = float(view.angle);
    quillory::viewSettings.wrapping = view.wrapping;
    quillory::mapTexture.widthPixels = widthTiles * 16;
    quillory::mapTexture.heightPixels = heightTiles * 16;
    quillory::mapTexture.texture = randomImage(widthTiles * 16, heightTiles * 16);
    quillory::boundaryTexture = randomImage(16, 16);
    standin::hero().record.x = widthTiles / 2;
    standin::hero().record.y = heightTiles / 2;
    standin::setMap(1, widthTiles, heightTiles);
    standin::centreScrollOnHero();
}

// The byte offset of the texel under every floor pixel of the view (the
// wrapping rule everywhere, so every offset lies inside the texture).
std::vector<uint32_t> texelOffsets(const View& view) {
    floorWorld(view);
    const quillory::FrameView frame = quillory::currentFrameView();
    const HostImage& texture = *host::image(quillory::mapTexture.texture);
    std::vector<uint32_t> offsets(size_t(kScreenWidth) * kScreenHeight);
    for (int32_t y = quillory::viewSettings.horizonRow; y < kScreenHeight; ++y) {
        const quillory::FloorRow q = quillory::floorRowQuantities(y, frame, true);
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            const double X = q.x0 + x * q.dX, Y = q.y0 + x * q.dY;
            const int64_t u = (int64_t(std::floor(X)) % texture.width + texture.width) % texture.width;
            const int64_t v = (int64_t(std::floor(Y)) % texture.height + texture.height) % texture.height;
            offsets[size_t(y) * kScreenWidth + size_t(x)] = uint32_t(v * texture.width + u);
        }
    }
    return offsets;
}

uint16_t* screenRow(int32_t y) {
    ScreenCanvas* canvas = host::screenCanvas();
    return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(canvas->row0) + int64_t(y) * canvas->lineSize);
}

// The floor pass of the world as set up, the same frame every time, on `path`.
void timeFloorPass(benchmark::State& state, quillory::FloorPath path) {
    quillory::setFloorPath(path);
    const quillory::FrameView frame = quillory::currentFrameView();
    for (auto _ : state) {
        quillory::drawFloor(frame);
        benchmark::ClobberMemory();
    }
    quillory::setFloorPath(quillory::FloorPath::Automatic);
}

void FloorPass(benchmark::State& state, View view, quillory::FloorPath path) {
    floorWorld(view);
    timeFloorPass(state, path);
}

// The smoothed floor: the same view with `samples` x `samples` samples a pixel.
void SmoothPass(benchmark::State& state, View view, quillory::FloorPath path, int32_t samples) {
    floorWorld(view);
    quillory::viewSettings.floorSamples = samples;
    timeFloorPass(state, path);
}
const View kSmoothViews[] = {kViews[0], kViews[3], kViews[5], kViews[6]};
constexpr int32_t kSmoothSamples[] = {2, 4};
std::string smoothName(quillory::FloorPath path, int32_t samples, const View& v) {
    return std::string("smooth ") + quillory::floorPathName(path) + " " + std::to_string(samples) + "x" +
           std::to_string(samples) + " " + viewName(v);
}

// The floor pass of a wrapping view with one axis repeating
// (set_wrapping's AXES): the row loops draw it on every path.
void OneAxisFloorPass(benchmark::State& state, View view, quillory::WrapAxes axes) {
    floorWorld(view);
    quillory::viewSettings.wrapAxes = axes;
    timeFloorPass(state, quillory::FloorPath::Automatic);
}

std::string axesName(quillory::WrapAxes axes) {
    return axes == quillory::WrapAxes::Horizontal ? "horizontal" : "vertical";
}
constexpr quillory::WrapAxes kOneAxis[] = {quillory::WrapAxes::Horizontal, quillory::WrapAxes::Vertical};

// The floor pass with distance fog: each row's tables blended for its weight, then the plain loops.
// `cold`: the fog colour changes every frame, so that every table is made
// again (as in a fade); otherwise they are kept from the frame before.
void FoggedFloorPass(benchmark::State& state, View view, quillory::FloorPath path, bool cold) {
    floorWorld(view);
    quillory::viewSettings.fogOn = true;
    quillory::viewSettings.fogBegin = 100.0f;
    quillory::viewSettings.fogFull = 400.0f;
    quillory::viewSettings.fogRed = 190, quillory::viewSettings.fogGreen = 200, quillory::viewSettings.fogBlue = 230;
    quillory::setFloorPath(path);
    quillory::FrameView frame = quillory::currentFrameView();
    for (auto _ : state) {
        if (cold) {
            quillory::viewSettings.fogRed ^= 8;
            frame = quillory::currentFrameView();
        }
        quillory::drawFloor(frame);
        benchmark::ClobberMemory();
    }
    quillory::setFloorPath(quillory::FloorPath::Automatic);
}
constexpr int kFogViews[] = {0, 1, 6};  // of kViews

// One colour table rebuilt: the brightness changes before every match.
void ColourRebuild(benchmark::State& state) {
    floorWorld(kViews[0]);
    int32_t level = 100;
    for (auto _ : state) {
        level = level == 100 ? 99 : 100;
        standin::setBrightness(level);
        host::matchScreenBrightness(quillory::mapTexture.texture);
        benchmark::ClobberMemory();
    }
}

// The floor pass of a frame in a fade: every table it reads rebuilt first.
void FadingFloorPass(benchmark::State& state) {
    floorWorld(kViews[0]);
    const quillory::FrameView frame = quillory::currentFrameView();
    int32_t level = 100;
    for (auto _ : state) {
        level = level == 100 ? 99 : 100;
        standin::setBrightness(level);
        quillory::drawFloor(frame);
        benchmark::ClobberMemory();
    }
}

// The texel bytes of the view, gathered and written to the screen.
void PureGather(benchmark::State& state, View view) {
    const std::vector<uint32_t> offsets = texelOffsets(view);
    const HostImage& texture = *host::image(quillory::mapTexture.texture);
    for (auto _ : state) {
        for (int32_t y = quillory::viewSettings.horizonRow; y < kScreenHeight; ++y) {
            uint16_t* out = screenRow(y);
            const uint32_t* row = &offsets[size_t(y) * kScreenWidth];
            for (int32_t x = 0; x < kScreenWidth; ++x) out[x] = texture.pixels[row[x]];
        }
        benchmark::ClobberMemory();
    }
}

// The same texels through the colour table.
void PlainKernel(benchmark::State& state, View view) {
    const std::vector<uint32_t> offsets = texelOffsets(view);
    const HostImage& texture = *host::image(quillory::mapTexture.texture);
    for (auto _ : state) {
        for (int32_t y = quillory::viewSettings.horizonRow; y < kScreenHeight; ++y) {
            uint16_t* out = screenRow(y);
            const uint32_t* row = &offsets[size_t(y) * kScreenWidth];
            for (int32_t x = 0; x < kScreenWidth; ++x) out[x] = texture.colours[texture.pixels[row[x]]];
        }
        benchmark::ClobberMemory();
    }
}

// ---- sky ----

// Every screen row above the horizon (all 240 of them) from a panorama of
// `width` pixels, at an angle that puts its seam on the screen.
void skyWorld(int32_t width) {
    floorWorld(kViews[0]);
    quillory::backgroundImage = randomImage(width, kScreenHeight);
    quillory::panorama.width = width;
    quillory::panorama.pixelsPerDegree = float(double(width) / 360.0);
    quillory::viewSettings.angle = 300.0f;
    quillory::viewSettings.horizonRow = kScreenHeight;
}

void SkyPass(benchmark::State& state, int32_t width) {
    skyWorld(width);
    const quillory::FrameView frame = quillory::currentFrameView();
    for (auto _ : state) {
        quillory::drawFloor(frame);
        benchmark::ClobberMemory();
    }
}

// The same with set_sky_turn: each screen column's panorama column worked
// out once a frame, then a lookup per pixel.
void SkyTurning(benchmark::State& state, int32_t width) {
    skyWorld(width);
    quillory::viewSettings.skyTurnsWithFloor = true;
    const quillory::FrameView frame = quillory::currentFrameView();
    for (auto _ : state) {
        quillory::drawFloor(frame);
        benchmark::ClobberMemory();
    }
    quillory::viewSettings.skyTurnsWithFloor = false;
}

// The limit: each row's 320 panorama indexes, laid out contiguously
// beforehand, through the colour table.
void SkyPlain(benchmark::State& state, int32_t width) {
    skyWorld(width);
    const HostImage& sky = *host::image(quillory::backgroundImage);
    std::vector<uint8_t> rows(size_t(kScreenWidth) * kScreenHeight);
    for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x) rows[size_t(y * kScreenWidth + x)] = sky.pixels[y * width + x % width];
    for (auto _ : state) {
        for (int32_t y = 0; y < kScreenHeight; ++y) {
            uint16_t* out = screenRow(y);
            const uint8_t* row = &rows[size_t(y) * kScreenWidth];
            for (int32_t x = 0; x < kScreenWidth; ++x) out[x] = sky.colours[row[x]];
        }
        benchmark::ClobberMemory();
    }
}

// ---- texture build ----

std::filesystem::path benchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = standin::newTempFolder("quillory-bench-");
        if (made.empty()) std::abort();
        return made;
    }();
    return folder;
}

// A map: the lower layer half autotiles, half plain tiles (or, `water`,
// every lower tile water, deep water or an animated tile); every upper tile
// plain. The chipset has no transparent pixel.
void writeWorld(int32_t width, int32_t height, bool water = false) {
    const std::filesystem::path folder = benchFolder();
    standin::state().gameFolder = folder.string();
    standin::resetHost();
    standin::IndexedPng chipset;
    chipset.width = 480;
    chipset.height = 256;
    chipset.pixels.resize(480 * 256);
    for (auto& p : chipset.pixels) p = uint8_t(1 + next() % 255);
    std::filesystem::create_directories(folder / "ChipSet");
    std::string error;
    standin::writeIndexedPng((folder / "ChipSet" / "Bench.png").string(), chipset, error);
    standin::LcfMap map;
    map.width = width;
    map.height = height;
    map.lower.resize(size_t(width) * size_t(height));
    map.upper.resize(map.lower.size());
    for (auto& t : map.lower)
        t = water ? uint16_t(next() % 3150) : uint16_t(next() % 2 ? 4000 + next() % 1000 : 5000 + next() % 144);
    for (auto& t : map.upper) t = uint16_t(10000 + next() % 144);
    const std::vector<uint8_t> bytes = standin::writeLcfMap(map);
    FILE* f = std::fopen((folder / "Map0001.lmu").string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    standin::setMap(1, width, height);
    standin::setChipsetBlock(standin::makeChipsetBlock("Bench"));
}

void BuildMapTexture(benchmark::State& state, int32_t tiles) {
    writeWorld(tiles, tiles);
    const ParsedComment load = standin::parseComment("@load_map_to_texture");
    for (auto _ : state) {
        onNewGame();
        onComment(nullptr, &load);
    }
}

// The map texture alone: one load_map_to_texture reads the map and loads the
// chipset, then each iteration paints a new image, so that its buffer is new
// (its page faults are counted).
void repaintMapTexture(benchmark::State& state) {
    const ParsedComment load = standin::parseComment("@load_map_to_texture");
    onComment(nullptr, &load);
    for (auto _ : state) {
        quillory::destroyImage(quillory::mapTexture.texture);
        quillory::mapTexture.texture = host::createImage();
        quillory::paintMapTexture(true);
        benchmark::ClobberMemory();
    }
}

// The benchmark's own map of width x height tiles.
void PaintMapTexture(benchmark::State& state, int32_t width, int32_t height) {
    writeWorld(width, height);
    onNewGame();
    repaintMapTexture(state);
}

// Map `id` of the test game as the current map, when its folder is there;
// false (the benchmark skipped) when it is not.
bool installTestGameMap(benchmark::State& state, int32_t id) {
    const std::filesystem::path game = QUILLORY_BENCH_GAME;
    std::string error;
    const auto map = std::filesystem::is_directory(game) ? harness::readGameMap(game, id, error) : std::nullopt;
    if (!map) {
        state.SkipWithError("no test game map");
        return false;
    }
    standin::resetHost();
    standin::state().gameFolder = game.string();
    onNewGame();
    harness::installGameMap(*map);
    return true;
}

// The same for map `id` of the test game.
void PaintGameMap(benchmark::State& state, int32_t id) {
    if (installTestGameMap(state, id)) repaintMapTexture(state);
}

// One animation step of set_tile_animation on the map built: the drawn
// frames of a step counted, the last repainting every water and animated
// tile (the chipset's default type, 1-2-3-2, changes every one each step).
void stepWater(benchmark::State& state) {
    quillory::viewSettings.tileAnimation = true;
    const ParsedComment load = standin::parseComment("@load_map_to_texture");
    onComment(nullptr, &load);
    const int32_t perStep = quillory::framesPerStep(quillory::mapTexture.animation.speed);
    for (auto _ : state) {
        for (int32_t f = 0; f < perStep; ++f) quillory::stepTileAnimation();
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = double(quillory::mapTexture.animation.places.size());
    quillory::viewSettings.tileAnimation = false;
}

void WaterStep(benchmark::State& state, int32_t width, int32_t height) {
    writeWorld(width, height, true);
    onNewGame();
    stepWater(state);
}

void WaterStepGameMap(benchmark::State& state, int32_t id) {
    if (installTestGameMap(state, id)) stepWater(state);
}

// A fresh zeroed texture of the map's size, as the host's set size gives one.
void TextureMemset(benchmark::State& state, int32_t tiles) {
    for (auto _ : state) {
        std::vector<uint8_t> texture(size_t(tiles) * size_t(tiles) * 256);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
}

// A fresh zeroed texture, then a random 16 x 16 chipset cell copied into every
// tile once per layer, a row of 16 bytes at a time.
void TileMemcpy(benchmark::State& state, int32_t width, int32_t height) {
    std::vector<uint8_t> chipset(480 * 256, 3);
    std::vector<uint32_t> cells(size_t(width) * size_t(height));
    for (auto& c : cells) c = (next() % 16) * 16 * 480 + (next() % 30) * 16;
    const size_t line = size_t(width) * 16;
    for (auto _ : state) {
        std::vector<uint8_t> texture(size_t(width) * size_t(height) * 256);
        for (int layer = 0; layer < 2; ++layer)
            for (size_t ty = 0; ty < size_t(height); ++ty)
                for (size_t tx = 0; tx < size_t(width); ++tx) {
                    const uint8_t* from = chipset.data() + cells[ty * size_t(width) + tx];
                    uint8_t* to = texture.data() + ty * 16 * line + tx * 16;
                    for (int i = 0; i < 16; ++i) std::memcpy(to + size_t(i) * line, from + i * 480, 16);
                }
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
}

// ---- sprites ----

// A 100 x 100 map with the hero in its middle and n - 1 events around him.
void spriteWorld(int32_t sprites) {
    writeWorld(100, 100);
    const std::filesystem::path folder = benchFolder();
    standin::IndexedPng charset;
    charset.width = 288;
    charset.height = 256;
    charset.pixels.assign(288 * 256, 7);
    std::filesystem::create_directories(folder / "CharSet");
    std::string error;
    standin::writeIndexedPng((folder / "CharSet" / "People.png").string(), charset, error);
    standin::hero().record.x = 50;
    standin::hero().record.y = 50;
    standin::centreScrollOnHero();
    for (int32_t i = 0; i < sprites - 1; ++i) {
        standin::Character* c =
            standin::character(standin::addEvent(i + 1, int32_t(next() % 100), int32_t(next() % 100)));
        standin::setCharset(*c, "People", int32_t(next() % 8));
    }
    const ParsedComment load = standin::parseComment("@load_map_to_texture");
    onNewGame();
    onComment(nullptr, &load);
    quillory::viewSettings.mode7Enabled = true;
}

// The sprite pass of each iteration, the view turning 30 degrees a frame.
void turnSprites(benchmark::State& state) {
    float angle = 0;
    for (auto _ : state) {
        quillory::viewSettings.angle = angle;
        angle = angle >= 330 ? 0 : angle + 30;
        standin::state().draws.clear();
        quillory::drawSprites(quillory::currentFrameView());
    }
}

void SpritePass(benchmark::State& state, int32_t sprites) {
    spriteWorld(sprites);
    turnSprites(state);
}

// The sprite pass of the hero and `tiles` standing tiles: upper tile 60
// at that many places of the 100 x 100 map, chosen to stand, the view
// turning `step` degrees a frame.
void StandingPass(benchmark::State& state, int32_t tiles, float step) {
    spriteWorld(1);
    std::vector<uint16_t>& upper = quillory::mapTexture.upperLayer;
    std::fill(upper.begin(), upper.end(), uint16_t(10000));
    for (int32_t placed = 0; placed < tiles && size_t(placed) < upper.size();) {
        uint16_t& tile = upper[next() % upper.size()];
        if (tile != 10060) {
            tile = 10060;
            ++placed;
        }
    }
    quillory::viewSettings.upright = quillory::UprightChoice{};
    quillory::viewSettings.upright.upperTiles[0] = uint64_t(1) << 60;
    std::array<uint16_t, 162> terrains;
    terrains.fill(1);
    quillory::chooseStandingTiles(terrains);
    quillory::buildSpriteList();
    if (quillory::spriteList.size() != size_t(tiles) + 1) state.SkipWithError("the standing tiles were not listed");
    float angle = 0;
    for (auto _ : state) {
        quillory::viewSettings.angle = angle;
        angle += step;
        if (angle >= 360) angle -= 360;
        standin::state().draws.clear();
        quillory::drawSprites(quillory::currentFrameView());
    }
    quillory::viewSettings.upright = quillory::UprightChoice{};
}

// The sprite pass of 1000 characters, each event also drawn from a sheet of
// add_sprite: one row (a rotating strip of 8 views) or 8 rows (a walking
// sheet of 3 steps), the events in every walking step.
void SheetPass(benchmark::State& state, int32_t rows) {
    spriteWorld(1000);
    const int32_t cells = rows == 1 ? 8 : 3;
    standin::IndexedPng sheet;
    sheet.width = cells * 24;
    sheet.height = rows * 32;
    sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), 7);
    std::filesystem::create_directories(benchFolder() / "Picture");
    std::string error;
    standin::writeIndexedPng((benchFolder() / "Picture" / "Sheet.png").string(), sheet, error);
    for (int32_t id = 1; id < 1000; ++id) {
        const ParsedComment add = standin::parseComment("@add_sprite s, \"Picture/Sheet.png\", 24, 32, " +
                                                        std::to_string(cells) + ", " + std::to_string(rows) + ", " +
                                                        std::to_string(id));
        onComment(nullptr, &add);
        standin::eventWithId(id)->record.animationStep = id % 4;
    }
    turnSprites(state);
}

// What the pass cannot do without: the stand-in host's answers for every
// sprite (its record and its screen position).
void SpriteHostReads(benchmark::State& state, int32_t sprites) {
    spriteWorld(sprites);
    for (auto _ : state) {
        int64_t sum = 0;
        for (const auto& entry : quillory::spriteList) {
            sum += host::character(entry->character)->x;
            sum += host::screenX(entry->character) + host::screenY(entry->character);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// ---- the stand-in screen ----

void ClearScreen(benchmark::State& state) {
    standin::resetHost();
    uint16_t colour = 0x1234;
    for (auto _ : state) {
        standin::clearScreen(colour++);
        benchmark::ClobberMemory();
    }
}

void ScreenPixels(benchmark::State& state) {
    standin::resetHost();
    for (auto _ : state) benchmark::DoNotOptimize(standin::screenPixels());
}

void ScreenMemset(benchmark::State& state) {
    std::vector<uint16_t> screen(size_t(kScreenWidth) * kScreenHeight);
    int value = 0;
    for (auto _ : state) {
        std::memset(screen.data(), value++ & 0xFF, screen.size() * sizeof(uint16_t));
        benchmark::ClobberMemory();
    }
}

// Allocates its copy, as screenPixels does.
void ScreenMemcpy(benchmark::State& state) {
    const std::vector<uint16_t> screen(size_t(kScreenWidth) * kScreenHeight, 7);
    for (auto _ : state) {
        std::vector<uint16_t> copy(screen.size());
        std::memcpy(copy.data(), screen.data(), screen.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(copy.data());
    }
}

// ---- the previewer ----

// The example game and its scene, written once, as a designer previews it
// (scripts/example.sh): the scene file beside the game, read as the previewer reads it.
const harness::Scene& exampleScene() {
    static const harness::Scene scene = [] {
        const std::filesystem::path game = benchFolder() / "example";
        harness::Scene parsed;
        std::string error;
        std::error_code ec;
        if (!examples::writeExampleGame(game) ||
            !std::filesystem::copy_file(QUILLORY_EXAMPLE_SCENE, game / "example.scene",
                                        std::filesystem::copy_options::overwrite_existing, ec) ||
            !harness::parseScene(game / "example.scene", parsed, error)) {
            std::fprintf(stderr, "the example scene cannot be set up: %s %s\n", error.c_str(), ec.message().c_str());
            std::abort();
        }
        return parsed;
    }();
    return scene;
}

// The example scene played as quillory-preview plays it, from a new game:
// each frame handed to `frame` as it is drawn, the trace lines dropped.
bool playExample(const std::function<bool(size_t, harness::Frame&&, std::string&)>& frame, std::string& error) {
    const harness::Scene& scene = exampleScene();
    standin::resetHost();
    onNewGame();
    harness::RunSinks sinks;
    sinks.frame = frame;
    sinks.trace = [](const std::string&) {};
    harness::RunResult result;
    return harness::runScene(scene, result, error, sinks);
}

// The example scene's frames, drawn once: the walk, the full turn, the pond
// from a lower camera, the boundary and the wrapped map.
const std::vector<harness::Frame>& exampleFrames() {
    static const std::vector<harness::Frame> frames = [] {
        std::vector<harness::Frame> drawn;
        std::string error;
        if (!playExample([&](size_t, harness::Frame&& f, std::string&) { return drawn.push_back(std::move(f)), true; },
                         error) ||
            drawn.empty()) {
            std::fprintf(stderr, "the example scene does not play: %s\n", error.c_str());
            std::abort();
        }
        return drawn;
    }();
    return frames;
}

// An empty folder for the frames, outside the timing: the previewer clears
// its folder of an earlier run's frames before it starts, so its files are
// new ones (a rename over an earlier file costs more on some file systems).
std::filesystem::path emptyFrameFolder(benchmark::State& state) {
    state.PauseTiming();
    const std::filesystem::path folder = benchFolder() / "frames";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state.ResumeTiming();
    return folder;
}

// Limit: the scene played with every frame dropped as it is drawn.
void PreviewDraw(benchmark::State& state) {
    exampleFrames();
    std::string error;
    for (auto _ : state)
        if (!playExample([](size_t, harness::Frame&& f, std::string&) { return benchmark::DoNotOptimize(f), true; },
                         error))
            state.SkipWithError(error.c_str());
}

// Every frame made a PNG in memory in turn, as a writer thread makes it
// (`previewer`), or with libpng's default settings.
void PreviewEncode(benchmark::State& state, bool previewer) {
    const std::vector<harness::Frame>& frames = exampleFrames();
    std::vector<uint8_t> bytes;
    std::string error;
    for (auto _ : state)
        for (const harness::Frame& frame : frames) {
            const bool ok = previewer ? harness::frameToPngBytes(frame, bytes, error)
                                      : standin::encodePng(kScreenWidth, kScreenHeight,
                                                           harness::toRgb888(frame.pixels).data(), size_t(kScreenWidth) * 3,
                                                           nullptr, false, bytes, error);
            if (!ok) state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(bytes.data());
        }
}

// Limit: every frame written in turn on this thread, as a writer thread
// writes it: its PNG made and its file written beside its place and renamed.
void PreviewWritten(benchmark::State& state) {
    const std::vector<harness::Frame>& frames = exampleFrames();
    std::string error;
    for (auto _ : state) {
        const std::filesystem::path folder = emptyFrameFolder(state);
        for (size_t i = 0; i < frames.size(); ++i)
            if (!harness::writeFramePng(folder / harness::frameName(i, "png"), frames[i], error))
                state.SkipWithError(error.c_str());
    }
    std::filesystem::remove_all(benchFolder() / "frames");
}

// The frames drawn beforehand, written by the frame writer on its threads.
void PreviewWriter(benchmark::State& state, unsigned threads) {
    const std::vector<harness::Frame>& frames = exampleFrames();
    for (auto _ : state) {
        harness::FrameWriter writer(emptyFrameFolder(state), false, threads);
        for (size_t i = 0; i < frames.size(); ++i) writer.add(i + 1, frames[i]);
        if (!writer.finish()) state.SkipWithError(writer.error().c_str());
    }
    std::filesystem::remove_all(benchFolder() / "frames");
}

// The previewer's run: the scene drawn on this thread, each frame handed to
// the frame writer's threads as it is drawn (tools/preview/main.cpp).
void PreviewRun(benchmark::State& state, unsigned threads) {
    exampleFrames();
    std::string error;
    for (auto _ : state) {
        harness::FrameWriter writer(emptyFrameFolder(state), false, threads);
        const bool ran = playExample(
            [&](size_t number, harness::Frame&& frame, std::string& why) {
                return writer.add(number, std::move(frame)) || (why = writer.error(), false);
            },
            error);
        if (!writer.finish() || !ran) state.SkipWithError((ran ? writer.error() : error).c_str());
    }
    std::filesystem::remove_all(benchFolder() / "frames");
}

// ---- the table ----

// Median CPU time per iteration of every benchmark, in microseconds (CPU
// time: on a shared machine the time spent descheduled is left out).
class Collector : public benchmark::BenchmarkReporter {
public:
    std::map<std::string, double> micros;
    std::map<std::string, double> wallMicros;  // wall-clock time, for work on threads of its own
    std::map<std::string, double> counters;    // "name/counter": a benchmark's own counters

    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            if (!aggregate && micros.count(name) != 0 && run.repetitions > 1) continue;
            micros[name] = run.GetAdjustedCPUTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            wallMicros[name] = run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [key, value] : run.counters) counters[name + "/" + key] = value;
            std::fputc('.', stderr);
        }
    }
    double get(const std::string& name) const { return find(micros, name); }
    double wall(const std::string& name) const { return find(wallMicros, name); }
    double counter(const std::string& name, const std::string& key) const { return find(counters, name + "/" + key); }

private:
    static double find(const std::map<std::string, double>& times, const std::string& name) {
        const auto found = times.find(name);
        return found != times.end() ? found->second : NAN;
    }
};

constexpr int32_t kSkyWidths[] = {720, 320, 100};
constexpr const char* kBenchComment = "@rotate_right_by 5";
// The map sizes of the texture build: the runtime's smallest map to its largest.
constexpr std::pair<int32_t, int32_t> kMapSizes[] = {{20, 15}, {60, 45}, {128, 128}, {250, 250}, {500, 500}};
// Maps of the test game: id, width, height, distinct lower-layer ids below 5000.
struct GameMapRow {
    int32_t id, width, height, distinct;
};
// Maps all water for set_tile_animation's step.
constexpr std::pair<int32_t, int32_t> kWaterMaps[] = {{20, 15}, {500, 500}};
constexpr GameMapRow kGameMaps[] = {{1, 20, 15, 12}, {72, 68, 49, 152}, {30, 100, 100, 236}};

void printTable(const Collector& c, const std::vector<quillory::FloorPath>& paths) {
    std::printf("\n\nFloor pass, %d floor pixels per view; CPU microseconds (median); ratios to plain\n",
                kScreenWidth * (kScreenHeight - quillory::ViewSettings{}.horizonRow));
    std::printf("%-17s %8s %8s", "view", "gather", "plain");
    for (quillory::FloorPath p : paths) std::printf(" %8s %6s", quillory::floorPathName(p), "/plain");
    std::printf(" %12s\n", "best/gather");
    double worst = 0;
    for (const View& v : kViews) {
        const std::string n = viewName(v);
        const double gather = c.get("gather " + n), plain = c.get("plain " + n);
        std::printf("%-17s %8.1f %8.1f", n.c_str(), gather, plain);
        double best = INFINITY;
        for (quillory::FloorPath p : paths) {
            const double t = c.get(std::string("floor ") + quillory::floorPathName(p) + " " + n);
            best = std::min(best, t);
            std::printf(" %8.1f %5.2fx", t, t / plain);
        }
        worst = std::max(worst, c.get(std::string("floor ") + quillory::floorPathName(paths.back()) + " " + n) / plain);
        std::printf(" %11.2fx\n", best / gather);
    }
    std::printf("worst view on the %s path: %.2fx plain\n", quillory::floorPathName(paths.back()), worst);

    std::printf("\nSmoothed floor (set_floor_samples); CPU microseconds (median); ratio to the plain floor pass of the"
                " same view and path\n");
    std::printf("%-7s %-17s %9s", "path", "view", "plain");
    for (int32_t n : kSmoothSamples) std::printf(" %9s%d %7s", "samples ", n, "/plain");
    std::printf("\n");
    double slowest = 0;
    for (quillory::FloorPath p : paths)
        for (const View& v : kSmoothViews) {
            const double plain = c.get(std::string("floor ") + quillory::floorPathName(p) + " " + viewName(v));
            std::printf("%-7s %-17s %9.1f", quillory::floorPathName(p), viewName(v).c_str(), plain);
            for (int32_t n : kSmoothSamples) {
                const double t = c.get(smoothName(p, n, v));
                slowest = std::max(slowest, t);
                std::printf(" %10.1f %6.2fx", t, t / plain);
            }
            std::printf("\n");
        }
    std::printf("slowest smoothed pass: %.2f ms, %.2f of a frame at 60 frames a second (16.7 ms)\n", slowest / 1000,
                slowest / (1e6 / 60));

    std::printf("\nWrapping one way (set_wrapping's AXES; the row loops on every path); microseconds; ratios to "
                "plain and to wrapping both ways on the %s path\n", quillory::floorPathName(paths.back()));
    std::printf("%-17s %-11s %8s %8s %8s %10s\n", "view", "axes", "us", "/plain", "both us", "/both");
    for (const View& v : kViews) {
        if (!v.wrapping) continue;
        const std::string n = viewName(v);
        const double plain = c.get("plain " + n);
        const double both = c.get(std::string("floor ") + quillory::floorPathName(paths.back()) + " " + n);
        for (const quillory::WrapAxes axes : kOneAxis) {
            const double t = c.get("floor " + axesName(axes) + " " + n);
            std::printf("%-17s %-11s %8.1f %7.2fx %8.1f %9.2fx\n", n.c_str(), axesName(axes).c_str(), t, t / plain,
                        both, t / both);
        }
    }

    const std::string floorDefault =
        std::string("floor ") + quillory::floorPathName(paths.back()) + " " + viewName(kViews[0]);
    const double floorTime = c.get(floorDefault);
    std::printf("\nFade; microseconds; ratio to the floor pass (%s, %.1f us)\n", floorDefault.c_str(), floorTime);
    std::printf("%-34s %8.2f %8.3fx\n", "one colour table rebuilt", c.get("fade colour rebuild"),
                c.get("fade colour rebuild") / floorTime);
    std::printf("%-34s %8.2f %8.3fx\n", "floor pass, brightness changed", c.get("fade floor pass"),
                c.get("fade floor pass") / floorTime);

    std::printf("\nFog (set_fog true, 100, 400); microseconds; ratio to the plain floor pass of the same view and path\n");
    std::printf("%-17s", "view");
    for (quillory::FloorPath p : paths) std::printf(" %8s %6s", quillory::floorPathName(p), "/floor");
    std::printf("\n");
    for (const int i : kFogViews) {
        const std::string n = viewName(kViews[i]);
        std::printf("%-17s", n.c_str());
        for (quillory::FloorPath p : paths) {
            const std::string path = quillory::floorPathName(p);
            const double t = c.get("fog " + path + " " + n), plain = c.get("floor " + path + " " + n);
            std::printf(" %8.1f %5.2fx", t, t / plain);
        }
        std::printf("\n");
    }
    std::printf("%-17s", "tables made again");
    for (quillory::FloorPath p : paths) {
        const std::string path = quillory::floorPathName(p);
        const double t = c.get("fog cold " + path), plain = c.get("floor " + path + " " + viewName(kViews[0]));
        std::printf(" %8.1f %5.2fx", t, t / plain);
    }
    std::printf("   (%s, the fog colour changed every frame)\n", viewName(kViews[0]).c_str());

    std::printf("\nSprite pass, turning 30 degrees a frame; ratio to the floor pass (%s)\n", floorDefault.c_str());
    std::printf("(host reads: the stand-in's answers for every sprite, which the pass needs; rest: the pass without them)\n");
    std::printf("%-8s %9s %7s %11s %11s %7s %13s %17s\n", "sprites", "us", "/floor", "host reads", "rest us",
                "/floor", "ns per sprite", "/(n log n) vs 100");
    double base = 0;
    for (int32_t n : {100, 1000, 3000, 10000}) {
        const double t = c.get("sprites " + std::to_string(n)), reads = c.get("sprite host reads " + std::to_string(n));
        const double nlogn = double(n) * std::log2(double(n));
        if (n == 100) base = t / nlogn;
        std::printf("%-8d %9.1f %6.2fx %11.1f %11.1f %6.2fx %13.1f %16.2fx\n", n, t, t / floorTime, reads, t - reads,
                    (t - reads) / floorTime, t * 1000 / n, t / nlogn / base);
    }

    std::printf("\nSprite pass of the hero and 2000 standing tiles; ratio to the floor pass (%s)\n", floorDefault.c_str());
    for (const char* turn : {"30", "1"}) {
        const double t = c.get(std::string("standing 2000 turning ") + turn);
        std::printf("%-34s %8.1f %8.3fx\n", (std::string("turning ") + turn + " degrees a frame").c_str(), t,
                    t / floorTime);
    }

    const double oneRow = c.get("sheets 1 row"), eightRows = c.get("sheets 8 rows");
    std::printf("\nSprite pass of 1000 characters and 999 add_sprite sheets; microseconds; ratio to the one-row sheet\n");
    std::printf("%-34s %8.1f %8.3fx\n", "one row (a rotating strip of 8)", oneRow, 1.0);
    std::printf("%-34s %8.1f %8.3fx\n", "8 rows of 3 walking steps", eightRows, eightRows / oneRow);

    std::printf("\nSky, 240 rows of panorama; microseconds; ratio to plain (the rows' indexes laid out beforehand)\n");
    std::printf("%-22s %8s %8s %7s %8s %7s\n", "panorama width", "sky", "plain", "/plain", "turning", "/plain");
    for (int32_t width : kSkyWidths) {
        const double t = c.get("sky " + std::to_string(width)), plain = c.get("sky plain " + std::to_string(width));
        const double turning = c.get("sky turning " + std::to_string(width));
        std::printf("%-22d %8.1f %8.1f %6.2fx %8.1f %6.2fx\n", width, t, plain, t / plain, turning, turning / plain);
    }

    std::printf("\nMap texture build (paintMapTexture, a new texture); milliseconds; ratio to a tile memcpy of both\n"
                "layers into a new zeroed texture (limit 1.5x)\n");
    std::printf("%-10s %9s %11s %7s %7s\n", "map", "build", "tile memcpy", "/memcpy", "limit");
    for (const auto& [w, h] : kMapSizes) {
        const std::string n = std::to_string(w) + "x" + std::to_string(h);
        const double t = c.get("texture paint " + n), copy = c.get("texture tile memcpy " + n);
        std::printf("%-10s %9.3f %11.3f %6.2fx %6.2fx\n", n.c_str(), t / 1000, copy / 1000, t / copy, 1.5);
    }

    std::printf("\nThe same for maps of the test game (distinct: lower-layer ids below 5000, each composed once)\n");
    std::printf("%-10s %9s %9s %11s %7s %7s\n", "map", "distinct", "build", "tile memcpy", "/memcpy", "limit");
    for (const GameMapRow& m : kGameMaps) {
        const std::string n = std::to_string(m.width) + "x" + std::to_string(m.height);
        const double t = c.get("texture paint map " + std::to_string(m.id)), copy = c.get("texture tile memcpy " + n);
        std::printf("%-10s %9d %9.3f %11.3f %6.2fx %6.2fx\n", ("map " + std::to_string(m.id)).c_str(), m.distinct,
                    t / 1000, copy / 1000, t / copy, 1.5);
    }

    std::printf("\nset_tile_animation, one animation step (its drawn frames counted, the last repainting the\n"
                "water and animated tiles); microseconds; ratio to the floor pass of the same map's default view\n");
    std::printf("%-12s %9s %9s %9s %8s\n", "map", "tiles", "step us", "floor us", "/floor");
    for (const auto& [w, h] : kWaterMaps) {
        const std::string n = std::to_string(w) + "x" + std::to_string(h);
        const double t = c.get("water step " + n);
        const double floorPass = c.get(std::string("floor ") + quillory::floorPathName(paths.back()) + " " +
                                       (w == 20 ? "20x15" : "500x500") + " 270 edge");
        std::printf("%-12s %9.0f %9.1f %9.1f %7.3fx\n", ("water " + n).c_str(), c.counter("water step " + n, "tiles"),
                    t, floorPass, t / floorPass);
    }
    for (const GameMapRow& m : kGameMaps) {
        const std::string n = "water step map " + std::to_string(m.id);
        const double t = c.get(n);
        std::printf("%-12s %9.0f %9.1f %9.1f %7.3fx\n", ("map " + std::to_string(m.id)).c_str(), c.counter(n, "tiles"),
                    t, floorTime, t / floorTime);
    }

    const double build = c.get("texture build 500"), memsetTime = c.get("texture memset 500"),
                 memcpyTime = c.get("texture tile memcpy 500x500");
    std::printf("\nload_map_to_texture, 500 x 500 tiles (64 MiB; the map file and chipset read too); milliseconds\n");
    std::printf("%-22s %8s %10s %10s\n", "", "ms", "/memcpy", "/memset");
    std::printf("%-22s %8.1f %9.2fx %9.2fx\n", "load_map_to_texture", build / 1000, build / memcpyTime,
                build / memsetTime);
    std::printf("%-22s %8.1f %9.2fx %9.2fx\n", "tile memcpy", memcpyTime / 1000, 1.0, memcpyTime / memsetTime);
    std::printf("%-22s %8.1f %9s %9.2fx\n", "texture memset", memsetTime / 1000, "", 1.0);

    std::printf("\nStand-in screen, 320 x 240; microseconds\n");
    std::printf("%-22s %8.2f %9.2fx memset (%.2f us)\n", "clearScreen", c.get("screen clear"),
                c.get("screen clear") / c.get("screen memset"), c.get("screen memset"));
    std::printf("%-22s %8.2f %9.2fx memcpy (%.2f us)\n", "screenPixels", c.get("screen copy"),
                c.get("screen copy") / c.get("screen memcpy"), c.get("screen memcpy"));

    const double frames = double(exampleFrames().size());
    const double drawn = c.wall("preview drawn"), encoded = c.wall("preview encoded"),
                 written = c.wall("preview written");
    std::printf("\nPreviewer, the example scene: %.0f frames of 320 x 240 drawn and written as PNG; wall-clock ms\n",
                frames);
    std::printf("(drawn: the scene played, the frames dropped; encoded: every frame made a PNG in memory, and\n"
                " written: also its file written, one frame after another on one thread; CPU: of all threads,\n"
                " against the CPU time of the same work on one thread, which a busy machine leaves alone)\n");
    std::printf("%-24s %7s %6s   %-23s %7s %7s %9s %6s\n", "", "ms", "fps", "limit", "ms", "/limit", "CPU ms",
                "/work");
    // A threaded row's CPU time against `work`, the CPU time of drawing and writing on one thread.
    const auto row = [&](const std::string& name, double t, const std::string& limitName, double limit, double cpu,
                         double work) {
        std::printf("%-24s %7.1f %6.0f", name.c_str(), t / 1000, frames * 1e6 / t);
        if (!limitName.empty()) std::printf("   %-23s %7.1f %6.2fx", limitName.c_str(), limit / 1000, t / limit);
        if (work > 0) std::printf(" %9.1f %5.2fx", cpu / 1000, cpu / work);
        std::printf("\n");
    };
    row("scene drawn", drawn, "", 0, 0, 0);
    row("frames encoded", encoded, "", 0, 0, 0);
    row("encoded, libpng default", c.wall("preview encoded, libpng defaults"), "encoded", encoded, 0, 0);
    row("frames written", written, "encoded", encoded, 0, 0);
    for (const char* kind : {"writer", "run"})
        for (unsigned threads : {1u, 4u}) {
            const std::string n = std::to_string(threads), name = std::string("preview ") + kind + " " + n;
            const bool run = kind == std::string("run");
            const std::string limitName = threads == 1 ? "written" : "written / " + n;
            row(std::string(run ? "previewer, " : "frame writer, ") + n + (threads == 1 ? " thread" : " threads"),
                c.wall(name), run ? "max(drawn, " + limitName + ")" : limitName,
                run ? std::max(drawn, written / threads) : written / threads, c.get(name),
                c.get("preview written") + (run ? c.get("preview drawn") : 0));
        }

    const double alone = c.get("comment alone");
    std::printf("\nA right comment (%s); nanoseconds; ratio to the plugin's onComment alone (%.0f ns)\n",
                kBenchComment, alone * 1000);
    for (const auto& [name, label] : {std::pair{"comment normal start", "normal start, report first"},
                                      std::pair{"comment test play", "test play, checked before"},
                                      std::pair{"comment check", "the check alone (first run)"}})
        std::printf("%-30s %8.0f %8.2fx\n", label, c.get(name) * 1000, c.get(name) / alone);
}

// ---- comments and test play's reports ----

void commentWorld(const char* commandLine) {
    standin::resetHost();
    onNewGame();
    standin::setMap(1, 20, 15);
    standin::state().commandLine = commandLine;
}

void CommentAlone(benchmark::State& state) {
    commentWorld("RPG_RT.exe");
    const ParsedComment parsed = standin::parseComment(kBenchComment);
    for (auto _ : state) benchmark::DoNotOptimize(onComment(kBenchComment, &parsed));
}

void CommentReported(benchmark::State& state, const char* commandLine) {
    commentWorld(commandLine);
    const ParsedComment parsed = standin::parseComment(kBenchComment);
    const auto reports = std::make_unique<lint::TestPlayReports>();
    reports->comment(kBenchComment, {1, 1, 1, 0});  // checked once
    for (auto _ : state) {
        reports->comment(kBenchComment, {1, 1, 1, 0});
        benchmark::DoNotOptimize(onComment(kBenchComment, &parsed));
    }
}

void CommentCheck(benchmark::State& state) {
    commentWorld("RPG_RT.exe TestPlay");
    lint::ListState list;
    for (auto _ : state) benchmark::DoNotOptimize(lint::gameFindings(kBenchComment, {1, 1, 1, 0}, list));
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Every buffer of 128 KiB or more is new memory from the system, as a
    // texture is at each map load in the runtime: its page faults count in
    // the build and in its limits alike, whatever glibc's own threshold
    // (which moves with the blocks freed) would have done. (The Windows heap
    // takes its large blocks from the system itself.)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i) repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    std::string repetitions = "--benchmark_repetitions=5";
    if (!repetitionsGiven) args.push_back(repetitions.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    std::vector<quillory::FloorPath> paths;
    for (quillory::FloorPath p : {quillory::FloorPath::Scalar, quillory::FloorPath::Sse2, quillory::FloorPath::Avx2})
        if (quillory::floorPathAvailable(p)) paths.push_back(p);

    const auto micro = benchmark::kMicrosecond;
    for (const View& v : kViews) {
        const std::string n = viewName(v);
        benchmark::RegisterBenchmark(("gather " + n).c_str(), PureGather, v)->Unit(micro);
        benchmark::RegisterBenchmark(("plain " + n).c_str(), PlainKernel, v)->Unit(micro);
        for (quillory::FloorPath p : paths)
            benchmark::RegisterBenchmark((std::string("floor ") + quillory::floorPathName(p) + " " + n).c_str(),
                                         FloorPass, v, p)
                ->Unit(micro);
        if (v.wrapping)
            for (const quillory::WrapAxes axes : kOneAxis)
                benchmark::RegisterBenchmark(("floor " + axesName(axes) + " " + n).c_str(), OneAxisFloorPass, v, axes)
                    ->Unit(micro);
    }
    for (quillory::FloorPath p : paths)
        for (const View& v : kSmoothViews)
            for (int32_t n : kSmoothSamples)
                benchmark::RegisterBenchmark(smoothName(p, n, v).c_str(), SmoothPass, v, p, n)->Unit(micro);
    for (const int i : kFogViews)
        for (quillory::FloorPath p : paths)
            benchmark::RegisterBenchmark((std::string("fog ") + quillory::floorPathName(p) + " " + viewName(kViews[i])).c_str(),
                                         FoggedFloorPass, kViews[i], p, false)
                ->Unit(micro);
    for (quillory::FloorPath p : paths)
        benchmark::RegisterBenchmark((std::string("fog cold ") + quillory::floorPathName(p)).c_str(), FoggedFloorPass,
                                     kViews[0], p, true)
            ->Unit(micro);
    benchmark::RegisterBenchmark("fade colour rebuild", ColourRebuild)->Unit(micro);
    benchmark::RegisterBenchmark("fade floor pass", FadingFloorPass)->Unit(micro);
    for (int32_t n : {100, 1000, 3000, 10000}) {
        benchmark::RegisterBenchmark(("sprites " + std::to_string(n)).c_str(), SpritePass, n)->Unit(micro);
        benchmark::RegisterBenchmark(("sprite host reads " + std::to_string(n)).c_str(), SpriteHostReads, n)
            ->Unit(micro);
    }
    benchmark::RegisterBenchmark("standing 2000 turning 30", StandingPass, 2000, 30.0f)->Unit(micro);
    benchmark::RegisterBenchmark("standing 2000 turning 1", StandingPass, 2000, 1.0f)->Unit(micro);
    benchmark::RegisterBenchmark("sheets 1 row", SheetPass, 1)->Unit(micro);
    benchmark::RegisterBenchmark("sheets 8 rows", SheetPass, 8)->Unit(micro);
    for (int32_t width : kSkyWidths) {
        benchmark::RegisterBenchmark(("sky " + std::to_string(width)).c_str(), SkyPass, width)->Unit(micro);
        benchmark::RegisterBenchmark(("sky plain " + std::to_string(width)).c_str(), SkyPlain, width)->Unit(micro);
        benchmark::RegisterBenchmark(("sky turning " + std::to_string(width)).c_str(), SkyTurning, width)->Unit(micro);
    }
    for (const auto& [w, h] : kMapSizes) {
        const std::string n = std::to_string(w) + "x" + std::to_string(h);
        benchmark::RegisterBenchmark(("texture paint " + n).c_str(), PaintMapTexture, w, h)->Unit(micro);
        benchmark::RegisterBenchmark(("texture tile memcpy " + n).c_str(), TileMemcpy, w, h)->Unit(micro);
    }
    for (const GameMapRow& m : kGameMaps) {
        const std::string n = std::to_string(m.width) + "x" + std::to_string(m.height);
        benchmark::RegisterBenchmark(("texture paint map " + std::to_string(m.id)).c_str(), PaintGameMap, m.id)
            ->Unit(micro);
        if (m.width != 20 || m.height != 15)
            benchmark::RegisterBenchmark(("texture tile memcpy " + n).c_str(), TileMemcpy, m.width, m.height)
                ->Unit(micro);
    }
    for (const auto& [w, h] : kWaterMaps) {
        const std::string n = std::to_string(w) + "x" + std::to_string(h);
        benchmark::RegisterBenchmark(("water step " + n).c_str(), WaterStep, w, h)->Unit(micro);
    }
    for (const GameMapRow& m : kGameMaps)
        benchmark::RegisterBenchmark(("water step map " + std::to_string(m.id)).c_str(), WaterStepGameMap, m.id)
            ->Unit(micro);
    benchmark::RegisterBenchmark("texture build 500", BuildMapTexture, 500)->Unit(micro);
    benchmark::RegisterBenchmark("texture memset 500", TextureMemset, 500)->Unit(micro);
    benchmark::RegisterBenchmark("screen clear", ClearScreen)->Unit(micro);
    benchmark::RegisterBenchmark("screen copy", ScreenPixels)->Unit(micro);
    benchmark::RegisterBenchmark("screen memset", ScreenMemset)->Unit(micro);
    benchmark::RegisterBenchmark("screen memcpy", ScreenMemcpy)->Unit(micro);
    benchmark::RegisterBenchmark("preview drawn", PreviewDraw)->Unit(micro)->UseRealTime();
    benchmark::RegisterBenchmark("preview encoded", PreviewEncode, true)->Unit(micro)->UseRealTime();
    benchmark::RegisterBenchmark("preview encoded, libpng defaults", PreviewEncode, false)->Unit(micro)->UseRealTime();
    benchmark::RegisterBenchmark("preview written", PreviewWritten)->Unit(micro)->UseRealTime();
    for (unsigned threads : {1u, 4u}) {
        const std::string n = std::to_string(threads);
        // Wall-clock time, and the CPU time of every thread of the process.
        benchmark::RegisterBenchmark(("preview writer " + n).c_str(), PreviewWriter, threads)
            ->Unit(micro)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("preview run " + n).c_str(), PreviewRun, threads)
            ->Unit(micro)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    }

    benchmark::RegisterBenchmark("comment alone", CommentAlone)->Unit(micro);
    benchmark::RegisterBenchmark("comment normal start", CommentReported, "RPG_RT.exe NormalPlay")->Unit(micro);
    benchmark::RegisterBenchmark("comment test play", CommentReported, "RPG_RT.exe TestPlay")->Unit(micro);
    benchmark::RegisterBenchmark("comment check", CommentCheck)->Unit(micro);

    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printTable(collector, paths);
    benchmark::Shutdown();
    return 0;
}
