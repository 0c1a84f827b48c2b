// Benchmarks (opt-in; not run by the test command):
//   FloorPass/<tiles>/<angle>/<wrapping>  one floor pass at the default settings
//   PlainKernel/<tiles>/<angle>/<wrapping> the same texels read through the colour table and written, nothing else
//   BuildMapTexture/<tiles>               load_map_to_texture of a square map
//   SpriteFrame/<sprites>                 projection, sort and drawing of that many sprites
//   PreviewFrames/<threads>               32 frames written by quillory-preview's frame writer
//   PreviewFramesOneByOne                 the same frames, each encoded with libpng's defaults and written in turn
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plugin/exports.h"
#include "plugin/state.h"
#include "standin/lcf.h"
#include "standin/standin.h"
#include "tools/preview/preview.h"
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

// A map texture of 40 x 30 or 500 x 500 tiles with the hero in its middle and a boundary tile.
void floorWorld(int32_t widthTiles, float angle, bool wrapping) {
    const int32_t tiles = widthTiles, heightTiles = widthTiles == 40 ? 30 : widthTiles;
    onNewGame();
    standin::resetHost();
    quillory::viewSettings = quillory::ViewSettings{};
    quillory::viewSettings.angle = angle;
    quillory::viewSettings.wrapping = wrapping;
    quillory::mapTexture.widthPixels = tiles * 16;
    quillory::mapTexture.heightPixels = heightTiles * 16;
    quillory::mapTexture.texture = randomImage(tiles * 16, heightTiles * 16);
    quillory::mapTextureImage = quillory::mapTexture.texture;
    quillory::boundaryTexture = randomImage(16, 16);
    standin::hero().record.x = tiles / 2;
    standin::hero().record.y = heightTiles / 2;
    standin::setMap(1, tiles, heightTiles);
    standin::centreScrollOnHero();
}

void FloorPass(benchmark::State& state) {
    floorWorld(int32_t(state.range(0)), float(state.range(1)), state.range(2) != 0);
    const quillory::SineCosine sc = quillory::frameSineCosine(quillory::viewSettings.angle);
    for (auto _ : state) {
        quillory::drawFloor(sc.sine, sc.cosine);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(double(state.iterations()) * 320 * 240,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Reads the same texels as the floor pass (their offsets found once) and
// writes them through the colour table.
void PlainKernel(benchmark::State& state) {
    floorWorld(int32_t(state.range(0)), float(state.range(1)), state.range(2) != 0);
    const quillory::SineCosine sc = quillory::frameSineCosine(quillory::viewSettings.angle);
    // Find which texel each pixel shows: give every texel of a scratch copy its own colour.
    const HostImage& texture = *host::image(quillory::mapTextureImage);
    std::vector<uint32_t> offsets(320 * 240);
    const int32_t h = quillory::viewSettings.horizonRow;
    for (int32_t y = h; y < 240; ++y) {
        const quillory::FloorRow q = quillory::floorRowQuantities(y, sc.sine, sc.cosine, true);
        for (int32_t x = 0; x < 320; ++x) {
            const double X = q.x0 + x * q.dX, Y = q.y0 + x * q.dY;
            const int64_t u = (int64_t(std::floor(X)) % texture.width + texture.width) % texture.width;
            const int64_t v = (int64_t(std::floor(Y)) % texture.height + texture.height) % texture.height;
            offsets[size_t(y) * 320 + size_t(x)] = uint32_t(v * texture.width + u);
        }
    }
    ScreenCanvas* canvas = host::screenCanvas();
    for (auto _ : state) {
        for (int32_t y = h; y < 240; ++y) {
            auto* out = reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(canvas->row0) + int64_t(y) * canvas->lineSize);
            const uint32_t* row = &offsets[size_t(y) * 320];
            for (int32_t x = 0; x < 320; ++x) out[x] = texture.colours[texture.pixels[row[x]]];
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(double(state.iterations()) * 320 * 240,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::filesystem::path benchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillory-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void writeWorld(int32_t tiles) {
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
    map.width = map.height = tiles;
    map.lower.resize(size_t(tiles) * size_t(tiles));
    map.upper.resize(map.lower.size());
    for (auto& t : map.lower) t = uint16_t(next() % 2 ? 4000 + next() % 1000 : 5000 + next() % 144);
    for (auto& t : map.upper) t = uint16_t(10000 + next() % 144);
    const std::vector<uint8_t> bytes = standin::writeLcfMap(map);
    FILE* f = std::fopen((folder / "Map0001.lmu").string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    standin::setMap(1, tiles, tiles);
    standin::setChipsetBlock(standin::makeChipsetBlock("Bench"));
}

void BuildMapTexture(benchmark::State& state) {
    const int32_t tiles = int32_t(state.range(0));
    writeWorld(tiles);
    const ParsedComment load = standin::parseComment("@load_map_to_texture");
    for (auto _ : state) {
        onNewGame();
        onComment(nullptr, &load);
    }
    const HostImage& t = *host::image(quillory::mapTextureImage);
    state.counters["texture_MiB"] = double(size_t(t.width) * size_t(t.height)) / (1 << 20);
    state.counters["layers_MiB"] = double(quillory::mapTexture.lowerLayer.size() * 4) / (1 << 20);
}

void SpriteFrame(benchmark::State& state) {
    writeWorld(100);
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
    for (int64_t i = 0; i < state.range(0) - 1; ++i) {
        standin::Character* c = standin::character(standin::addEvent(int32_t(i + 1), int32_t(next() % 100), int32_t(next() % 100)));
        standin::setCharset(*c, "People", int32_t(next() % 8));
    }
    const ParsedComment load = standin::parseComment("@load_map_to_texture");
    onNewGame();
    onComment(nullptr, &load);
    quillory::viewSettings.mode7Enabled = true;
    float angle = 0;
    for (auto _ : state) {
        quillory::viewSettings.angle = angle;
        angle = angle >= 359 ? 0 : angle + 1;
        standin::state().draws.clear();
        const quillory::SineCosine sc = quillory::frameSineCosine(angle);
        quillory::drawSprites(sc.sine, sc.cosine);
    }
    state.counters["drawn"] = double(standin::state().draws.size());
}

}  // namespace

// Frames like the view's: 16 x 16 blocks of few colours with some texture.
std::vector<preview::Frame> previewFrames() {
    std::vector<preview::Frame> frames(32);
    for (size_t f = 0; f < frames.size(); ++f) {
        frames[f].pixels.resize(320 * 240);
        for (uint32_t y = 0; y < 240; ++y)
            for (uint32_t x = 0; x < 320; ++x) {
                const uint32_t block = ((x + uint32_t(f) * 3) / 16 * 7 + y / 16 * 13) % 11;
                frames[f].pixels[y * 320 + x] = uint16_t(0x2104 * (block + 1) + ((x * y + f) % 5 == 0 ? 0x0821 : 0));
            }
    }
    return frames;
}

std::filesystem::path frameFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillory-bench-frames";
    std::filesystem::create_directories(folder);
    return folder;
}

void PreviewFrames(benchmark::State& state) {
    const std::vector<preview::Frame> frames = previewFrames();
    const std::filesystem::path folder = frameFolder();
    for (auto _ : state) {
        preview::FrameWriter writer(folder, false, unsigned(state.range(0)));
        for (size_t i = 0; i < frames.size(); ++i) writer.add(i + 1, frames[i]);
        if (!writer.finish()) state.SkipWithError(writer.error().c_str());
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations() * frames.size()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}

void PreviewFramesOneByOne(benchmark::State& state) {
    const std::vector<preview::Frame> frames = previewFrames();
    const std::filesystem::path folder = frameFolder();
    std::string error;
    for (auto _ : state)
        for (size_t i = 0; i < frames.size(); ++i)
            standin::writeRgbPng((folder / preview::frameName(i, "png")).string(), 320, 240,
                                 preview::toRgb888(frames[i].pixels), error);
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations() * frames.size()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}

BENCHMARK(FloorPass)->ArgsProduct({{40, 500}, {270, 37}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainKernel)->ArgsProduct({{40, 500}, {270, 37}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildMapTexture)->Arg(40)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(SpriteFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PreviewFrames)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PreviewFramesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
